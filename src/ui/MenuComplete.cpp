/*
 * Copies the level's coins at Start, brings in the card and pays the reward through one of two
 * buttons. Both lead to BankAndGoOn, with a multiplier of 1 or 2, ButtonX2 by way of the advert's
 * answer. There the balance is written under a StoreCommit, and going on to the next level hangs
 * on its success. m_isBanked closes both buttons after a save, while m_isVideoShowing holds back
 * only a second video.
 */
#include "ui/MenuComplete.h"

#include <limits>
#include <string>

#include "audio_fx/Effect.h"
#include "audio_fx/EffectProc.h"
#include "audio_fx/FxLook.h"
#include "audio_fx/FxMotion.h"
#include "audio_fx/FxScale.h"
#include "core/SaveData.h"
#include "core/StoreCommit.h"
#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "game/GameManager.h"
#include "services/AdsNetwork.h"
#include "ui/CanvasController.h"
#include "ui/CompleteRewards.h"
#include "ui/UiConfetti.h"
#include "ui/UiText.h"
#include "ui/UiToast.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<MenuComplete>("MenuComplete")
                              .Base<CanvasFunctions>()
                              .Field("m_btnX1", &MenuComplete::m_btnX1)
                              .Field("m_btnX2", &MenuComplete::m_btnX2)
                              .Field("m_txtX1", &MenuComplete::m_txtX1)
                              .Field("m_txtX2", &MenuComplete::m_txtX2)
                              .Field("m_card", &MenuComplete::m_card)
                              .Field("m_dim", &MenuComplete::m_dim)
                              .Field("m_cardDelay", &MenuComplete::m_cardDelay)
                              .Field("m_showRewards", &MenuComplete::m_showRewards)
                              .Handler("ButtonX1", &MenuComplete::ButtonX1)
                              .Handler("ButtonX2", &MenuComplete::ButtonX2)
                              .Done();

// The balance plus `coins`, held within the integer range.
int AddedBalance(int coins) {
    // Summed in the wider type so that the limits can be tested before narrowing: 2147483600 plus
    // 100 is held at 2147483647.
    const long long sum = static_cast<long long>(SaveData::Coins()) + coins;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}
}  // namespace

void MenuComplete::Start() {
    if (const GameManager* manager = GameManager::Instance.Get()) m_coins = manager->GetCoins();
    // These are the amounts for coins alone; Begin, below, overwrites both labels when the rewards
    // are shown.
    SetText(m_txtX1, std::to_string(m_coins));
    SetText(m_txtX2, std::to_string(2 * m_coins));
    if (m_showRewards) m_rewards = gameObject().GetComponent<CompleteRewards>();
    // The first star waits until the card has settled: by default 1.0 + 0.35 + 0.2 = 1.55 seconds
    // after the start.
    if (CompleteRewards* rewards = m_rewards.Get())
        rewards->Begin(m_coins, m_txtX1, m_txtX2, m_cardDelay + c_cardSlideSeconds + 0.2f);
    BringInCard();
    if (UiConfetti* confetti = UiConfetti::Instance.Get()) confetti->Celebrate();
}

void MenuComplete::BringInCard() {
    if (GameObject* card = m_card.Get()) {
        Transform& t = card->transform();
        // Read before the card is moved down, since this is the place the slide must bring it back
        // to.
        const Vec3 rest = t.localPosition();
        t.SetLocalPosition(rest - Vec3(0.0f, c_cardDrop, 0.0f));
        EffectProc* proc = EffectProc::GetProc(card);
        proc->ClearEffects();
        // An empty effect serves as the wait; the slide and the small bump at its end are queued
        // after it.
        proc->Add<Effect>(m_cardDelay, false);
        proc->Add<FxMoveTo>(rest, true, c_cardSlideSeconds, false);
        proc->Add<FxScale>(1.0f, 1.04f, 0.07f, false);
        proc->Add<FxScale>(1.04f, 1.0f, 0.1f, false);
    }
    if (GameObject* dim = m_dim.Get())
        if (Image* image = dim->GetComponent<Image>()) {
            // The scene's own opacity is the goal of the fade, so it is kept before the image is
            // made clear.
            const float alpha = image->color().a;
            Color clear = image->color();
            clear.a = 0;
            image->SetColor(clear);
            EffectProc* proc = EffectProc::GetProc(dim);
            proc->ClearEffects();
            // By default the dimming waits 0.7 seconds and fades for 0.35 + 0.3 = 0.65, so it is
            // complete at 1.35, just as the card reaches its place.
            proc->Add<Effect>(m_cardDelay * 0.7f, false);
            proc->Add<FxOpacity>(0.0f, alpha, c_cardSlideSeconds + m_cardDelay * 0.3f, false);
        }
}

void MenuComplete::ButtonX1() {
    // A pending video does not block this button. If the single reward is banked first, the check
    // of m_isBanked in the video's callback stops a second payment.
    if (m_isBanked) return;
    BankAndGoOn(1);
}

void MenuComplete::ButtonX2() {
    // One video at a time: a second request would share the advert's single result and bank twice.
    if (m_isBanked || m_isVideoShowing) return;
    m_isVideoShowing = true;
    // The frame of the request lets the message tell an answer given at once from one that came
    // after some frames.
    const long long asked = Time::frameCount();
    const uint64_t routine =
        StartRoutine(AdsNetwork::ShowVideoAds(ShowType::Rewarded, [this, asked](bool isWatched) {
            m_isVideoShowing = false;
            if (!isWatched) UiToast::SayNoReward(Time::frameCount() == asked);
            if (isWatched && !m_isBanked) BankAndGoOn(2);
        }));
    if (routine == 0) m_isVideoShowing = false;  // answered at once, or never started
}

void MenuComplete::BankAndGoOn(int multiplier) {
    // Banked only once the balance is saved: a failed write leaves the menu up to try again.
    StoreCommit bank;
    // Both branches write after `bank` is made and before its Commit, so that the writes fall
    // within it.
    if (CompleteRewards* rewards = m_rewards.Get()) {
        rewards->Bank(multiplier);
    } else {
        SaveData::SetCoins(AddedBalance(multiplier * m_coins));
    }
    // m_isBanked is set only here, in the step that follows a successful save, and before the next
    // level is asked for, so no later press can pay again.
    bank.Then([this] {
        m_isBanked = true;
        if (CanvasController* root = CanvasController::Instance.Get()) {
            root->OnClickNextLevel();
        } else {
            Debug::LogWarning("MenuComplete: the scene has no CanvasController to go on to the next level");
        }
    });
    if (!bank.Commit()) UiToast::SayNotSaved(UiToast::c_notSavedTryAgain);
}

}  // namespace vx
