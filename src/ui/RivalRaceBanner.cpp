#include "ui/RivalRaceBanner.h"

#include <string>

#include "audio_fx/SoundsMan.h"
#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/ui/Image.h"
#include "game/GameManager.h"
#include "game/RivalRace.h"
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
        m_toldRivalFirst = true;
        const GameManager* manager = GameManager::Instance.Get();
        if (!manager || !manager->IsLevelCompleted()) UiToast::Say(c_rivalGotThereFirst);
    }
    const GameManager* manager = GameManager::Instance.Get();
    if (!m_ribbonShown && manager && manager->IsLevelCompleted() && outcome != RivalRace::Outcome::Open)
        ShowRibbon(outcome == RivalRace::Outcome::PlayerFirst, race->BankedBonus());
}

void RivalRaceBanner::ShowRibbon(bool playerWon, int bonus) {
    m_ribbonShown = true;
    SetText(m_ribbonText, playerWon ? c_youBeatTheRival : c_rivalWasFaster);
    SetText(m_bonusAmount, "+" + std::to_string(bonus));
    if (GameObject* coin = m_bonus.Get()) coin->SetActive(playerWon && bonus > 0);
    if (Image* face = m_ribbonFace.Get()) face->SetColor(playerWon ? m_wonColor : m_lostColor);
    if (GameObject* ribbon = m_ribbon.Get()) ribbon->SetActive(true);
    if (playerWon) SoundsMan::Play(c_beatenSound, m_soundDelay);
}

}  // namespace vx
