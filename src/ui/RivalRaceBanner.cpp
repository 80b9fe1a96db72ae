/*
 * Follows the race each frame and, once the level is completed and the race settled, pays the
 * bonus and then shows the ribbon. Flags in the component make the message, the payment and the
 * ribbon happen once each, although Update keeps running. Payment comes first because the ribbon
 * prints the amount that was really paid.
 */
#include "ui/RivalRaceBanner.h"

#include <string>

#include "audio_fx/SoundsMan.h"
#include "core/RewardSave.h"
#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/RivalRace.h"
#include "ui/CanvasController.h"
#include "ui/CompleteRewards.h"
#include "ui/MenuComplete.h"
#include "ui/UiText.h"
#include "ui/UiToast.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<RivalRaceBanner>("RivalRaceBanner")
                              .Field("m_ribbon", &RivalRaceBanner::m_ribbon)
                              .Field("m_ribbonText", &RivalRaceBanner::m_ribbonText)
                              .Field("m_ribbonFace", &RivalRaceBanner::m_ribbonFace)
                              .Field("m_wonColor", &RivalRaceBanner::m_wonColor)
                              .Field("m_lostColor", &RivalRaceBanner::m_lostColor)
                              .Field("m_bonus", &RivalRaceBanner::m_bonus)
                              .Field("m_bonusAmount", &RivalRaceBanner::m_bonusAmount)
                              .Field("m_soundDelay", &RivalRaceBanner::m_soundDelay)
                              .Done();
}  // namespace

void RivalRaceBanner::Update() {
    RivalRace* race = RivalRace::Instance.Get();
    if (!race) return;
    const RivalRace::Outcome outcome = race->Settle();
    if (outcome == RivalRace::Outcome::RivalFirst && !m_toldRivalFirst) {
        // Set even when the message is held back because the level is already completed, so it
        // cannot turn up afterwards.
        m_toldRivalFirst = true;
        const GameManager* manager = GameManager::Instance.Get();
        if (!manager || !manager->IsLevelCompleted()) UiToast::Say(c_rivalGotThereFirst);
    }
    const GameManager* manager = GameManager::Instance.Get();
    if (!manager || !manager->IsLevelCompleted() || outcome == RivalRace::Outcome::Open) return;
    // PayBonus is tried again each frame until it returns true, and the ribbon waits for that.
    if (!m_bonusDone) m_bonusDone = PayBonus(race->Bonus());
    if (m_bonusDone && !m_ribbonShown) ShowRibbon(outcome == RivalRace::Outcome::PlayerFirst);
}

// True means the matter is closed, not that coins were paid: a bonus of 0 returns true at once so
// that the ribbon is not held up.
bool RivalRaceBanner::PayBonus(int bonus) {
    if (bonus <= 0) return true;
    const CanvasController* canvas = CanvasController::Instance.Get();
    const MenuComplete* card = canvas ? canvas->m_menuComplete.Get() : nullptr;
    CompleteRewards* rewards =
        card && card->m_showRewards ? card->gameObject().GetComponent<CompleteRewards>() : nullptr;
    if (rewards) {
        // `m_paid` stays 0 here, and the next Update asks again.
        if (rewards->claim().level <= 0) return false;  // the card has not worked out its reward yet
        rewards->AddBonus(bonus, c_bonusLabel);
        m_paid = bonus;
        return true;
    }
    // If banking fails, `m_paid` stays 0 and there is no second try; a won race then shows its
    // ribbon without the coin.
    if (reward::BankCoins(bonus, "the rival's bonus")) m_paid = bonus;
    return true;
}

void RivalRaceBanner::ShowRibbon(bool playerWon) {
    m_ribbonShown = true;
    SetText(m_ribbonText, playerWon ? c_youBeatTheRival : c_rivalWasFaster);
    SetText(m_bonusAmount, "+" + std::to_string(m_paid));
    // Decides both the coin and the layout: a lost race, or a win that paid nothing, hides the
    // coin and centres the line.
    const bool showBonus = playerWon && m_paid > 0;
    if (GameObject* coin = m_bonus.Get()) coin->SetActive(showBonus);
    // Without the bonus beside it, the line takes the ribbon's middle.
    if (Text* label = m_ribbonText.Get(); label && !showBonus)
        if (auto* rect = label->gameObject().GetComponent<RectTransform>()) {
            rect->SetAnchoredPosition(Vec2(0.0f, rect->anchoredPosition().y));
            rect->SetSizeDelta(Vec2(-40.0f, rect->sizeDelta().y));
        }
    if (Image* face = m_ribbonFace.Get()) face->SetColor(playerWon ? m_wonColor : m_lostColor);
    if (GameObject* ribbon = m_ribbon.Get()) ribbon->SetActive(true);
    if (playerWon) SoundsMan::Play(c_beatenSound, m_soundDelay);
}

}  // namespace vx
