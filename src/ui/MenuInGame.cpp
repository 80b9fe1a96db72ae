/*
 * Decides when the skip button is offered and shows two short cues for swipes that did not count.
 * Start sets what is visible at first, and UpdateGroundState can bring the skip button up later.
 * The player's swipe callbacks, bound in OnEnable and released in OnDisable, lead to ShowAirCue
 * and ShowSlowCue, which share Pop and hide each other's cue. Update then keeps a visible cue in a
 * clear place, working from the home position that Pop stored.
 */
#include "ui/MenuInGame.h"

#include "audio_fx/Effect.h"
#include "audio_fx/EffectProc.h"
#include "audio_fx/FxScale.h"
#include "audio_fx/FxTriggers.h"
#include "core/RemoteData.h"
#include "core/SaveData.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "game/PlayerController.h"
#include "ui/ClearPlace.h"
#include "ui/UiToast.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<MenuInGame>("MenuInGame")
                              .Base<CanvasFunctions>()
                              .Field("m_imgInAir", &MenuInGame::m_imgInAir)
                              .Field("m_imgGrounded", &MenuInGame::m_imgGrounded)
                              .Field("m_btnSkip", &MenuInGame::m_btnSkip)
                              .Field("m_btnSkipAdsImg", &MenuInGame::m_btnSkipAdsImg)
                              .Field("m_btnSkipNoAdsImg", &MenuInGame::m_btnSkipNoAdsImg)
                              .Field("m_airCue", &MenuInGame::m_airCue)
                              .Field("m_slowCue", &MenuInGame::m_slowCue)
                              .Handler("UpdateGroundState", &MenuInGame::UpdateGroundState)
                              .Handler("ShowAirCue", &MenuInGame::ShowAirCue)
                              .Handler("ShowSlowCue", &MenuInGame::ShowSlowCue)
                              .Done();

void SetVisible(const Ref<GameObject>& object, bool visible) {
    if (GameObject* go = object.Get()) go->SetActive(visible);
}

// Brings `cue` up with a little wobble and takes it away after `seconds`, at its home place or
// the nearest place clear of the buttons, the figure and the finish. A message that is up steps
// aside meanwhile: one passing text at a time.
void Pop(GameObject* cue, Vec2& home, bool& hasHome, float seconds) {
    if (!cue) return;
    cue->SetActive(true);
    if (auto* rect = cue->GetComponent<RectTransform>()) {
        // Home is read only the first time. Later the cue may stand where clear_place moved it,
        // and taking that as home would let it drift from show to show.
        if (!hasHome) home = rect->anchoredPosition();
        hasHome = true;
        rect->SetAnchoredPosition(home);
        clear_place::Place(*rect, home, MenuInGame::c_cueStep, clear_place::KeepClear(cue->world()));
    }
    if (UiToast* toast = UiToast::Instance.Get()) toast->StepAside(seconds);
    EffectProc* proc = EffectProc::GetProc(cue);
    proc->ClearEffects();
    proc->Add<FxScale>(0.8f, 1.1f, 0.08f, false);
    proc->Add<FxScale>(1.1f, 1.0f, 0.08f, false);
    // The two scale steps take 0.16 seconds together, so the cue is up for `seconds` in all. A
    // caller must pass more than 0.16.
    proc->Add<Effect>(seconds - 0.16f, false);
    proc->Add<FxTurnActive>(false, 0.0f, false);
}
}  // namespace

void MenuInGame::Start() {
    // After a restart of the level the button is there from the start, without waiting for the
    // tests in UpdateGroundState.
    SetVisible(m_btnSkip, *GameManager::m_levelRestarts > 0);
    SetVisible(m_imgInAir, false);
    SetVisible(m_imgGrounded, false);
    const bool useAds = RemoteData::IsUseAds();
    // Exactly one of the two pictures is on, according to whether adverts are in use.
    SetVisible(m_btnSkipAdsImg, useAds);
    SetVisible(m_btnSkipNoAdsImg, !useAds);
}

// The ground state itself is not used: the call only marks a moment to test whether the player has
// tried long enough. Either limit is enough, and it must be passed, not just reached.
void MenuInGame::UpdateGroundState(bool /*isGrounded*/) {
    const GameManager* manager = GameManager::Instance.Get();
    if (!manager) return;
    // On the last level there is nothing to skip to: with 30 scenes, level 29 passes this test and
    // level 30 does not.
    const bool levelAfterThis = SaveData::Level() < SceneManager::sceneCount();
    const bool playedEnough = manager->GetJumps() > GameManager::c_jumpsToSkip ||
                              manager->GetLevelTime() > GameManager::c_timeToSkip;
    // The button is only ever switched on here, so once offered it is not taken back by a later
    // call.
    if (levelAfterThis && playedEnough) SetVisible(m_btnSkip, true);
}

void MenuInGame::OnEnable() {
    *PlayerController::s_onSwipeInAir = [self = Ref<MenuInGame>(this)] {
        if (MenuInGame* menu = self.Get()) menu->ShowAirCue();
    };
    *PlayerController::s_onSwipeTooSlow = [self = Ref<MenuInGame>(this)] {
        if (MenuInGame* menu = self.Get()) menu->ShowSlowCue();
    };
}

void MenuInGame::OnDisable() {
    *PlayerController::s_onSwipeInAir = nullptr;
    *PlayerController::s_onSwipeTooSlow = nullptr;
}

void MenuInGame::Update() {
    // A cue that has never been popped has no stored home, and placing it from the default
    // position would be wrong, so it is passed over. The place is worked out again every frame
    // because what must stay clear can move while the cue is up.
    auto keep = [](const Ref<GameObject>& cue, Vec2 home, bool hasHome) {
        GameObject* go = cue.Get();
        if (!go || !hasHome || !go->activeInHierarchy()) return;
        if (auto* rect = go->GetComponent<RectTransform>())
            clear_place::Place(*rect, home, c_cueStep, clear_place::KeepClear(go->world()));
    };
    keep(m_airCue, m_airCueHome, m_hasAirCueHome);
    keep(m_slowCue, m_slowCueHome, m_hasSlowCueHome);
}

void MenuInGame::ShowAirCue() {
    // Tested before the other cue is hidden, so a scene without this cue leaves a slow cue that is
    // up undisturbed.
    if (!m_airCue) return;
    Debug::Log("Cue: LAND FIRST!");
    SetVisible(m_slowCue, false);
    Pop(m_airCue.Get(), m_airCueHome, m_hasAirCueHome, c_airCueSeconds);
}

void MenuInGame::ShowSlowCue() {
    if (!m_slowCue) return;
    Debug::Log("Cue: SWIPE FASTER!");
    SetVisible(m_airCue, false);
    // This cue stays 0.3 seconds longer than the air cue.
    Pop(m_slowCue.Get(), m_slowCueHome, m_hasSlowCueHome, c_airCueSeconds + 0.3f);
}

}  // namespace vx
