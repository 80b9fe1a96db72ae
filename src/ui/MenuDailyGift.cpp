/*
 * Shows the gift held in m_offer and lets it be claimed. Refresh reads the offer anew and sets the
 * panel, the texts and the day markers from it. OnClickClaimGift acts only on an available offer:
 * a successful claim plays the sound and closes the panel, while a failed one shows a message and
 * goes back through Refresh.
 */
#include "ui/MenuDailyGift.h"

#include <algorithm>

#include "audio_fx/EffectProc.h"
#include "audio_fx/FxScale.h"
#include "audio_fx/FxTriggers.h"
#include "audio_fx/SoundsMan.h"
#include "core/Interaction.h"
#include "engine/Engine.h"
#include "ui/UiText.h"
#include "ui/UiToast.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<MenuDailyGift>("MenuDailyGift")
                              .Field("m_panel", &MenuDailyGift::m_panel)
                              .Field("m_txtDay", &MenuDailyGift::m_txtDay)
                              .Field("m_txtCoins", &MenuDailyGift::m_txtCoins)
                              .Field("m_days", &MenuDailyGift::m_days)
                              .Field("m_sound", &MenuDailyGift::m_sound)
                              .Handler("OnClickClaimGift", &MenuDailyGift::OnClickClaimGift)
                              .Done();
}  // namespace

void MenuDailyGift::Refresh() {
    m_offer = DailyGift::Today();
    GameObject* panel = m_panel.Get();
    if (panel) panel->SetActive(m_offer.available);
    if (!m_offer.available) return;
    SetText(m_txtDay, "DAY " + std::to_string(m_offer.streakDay));
    SetText(m_txtCoins, "+" + std::to_string(m_offer.coins));
    // The week's row: the days of this streak so far, today included (past the seventh, all).
    const int week = static_cast<int>(m_days.size());
    // With seven markers, day 3 of a streak lights the first three and day 9 lights all seven.
    const int reached = week > 0 ? std::min(m_offer.streakDay, week) : 0;
    for (int i = 0; i < week; ++i) {
        GameObject* day = m_days[static_cast<size_t>(i)].Get();
        if (!day) continue;
        // Every marker is set on or off, so one lit for a longer streak goes dark again.
        if (Transform* on = day->transform().Find("On")) on->gameObject().SetActive(i < reached);
    }
}

void MenuDailyGift::OnClickClaimGift() {
    if (!m_offer.available) return;
    if (!DailyGift::Claim(Interaction::Instance().DaysFromStart())) {
        UiToast::SayNotSaved(c_notSaved);
        Refresh();
        return;
    }
    SoundsMan::Play(m_sound);
    // Cleared at once because the panel stays active for the 0.26 seconds of its closing, when
    // another tap could still arrive.
    m_offer.available = false;
    if (GameObject* panel = m_panel.Get()) {
        EffectProc* proc = EffectProc::GetProc(panel);
        proc->ClearEffects();
        proc->Add<FxScale>(1.0f, 1.08f, 0.08f, false);
        proc->Add<FxScale>(1.08f, 0.0f, 0.18f, false);
        proc->Add<FxTurnActive>(false, 0.0f, false);
    }
}

}  // namespace vx
