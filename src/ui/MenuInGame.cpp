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
#include "game/GameManager.h"
#include "game/PlayerController.h"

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
                              .Done();

void SetVisible(const Ref<GameObject>& object, bool visible) {
    if (GameObject* go = object.Get()) go->SetActive(visible);
}

// Brings `cue` up with a little wobble and takes it away after `seconds`.
void Pop(GameObject* cue, float seconds) {
    if (!cue) return;
    cue->SetActive(true);
    EffectProc* proc = EffectProc::GetProc(cue);
    proc->ClearEffects();
    proc->Add<FxScale>(0.8f, 1.1f, 0.08f, false);
    proc->Add<FxScale>(1.1f, 1.0f, 0.08f, false);
    proc->Add<Effect>(seconds - 0.16f, false);
    proc->Add<FxTurnActive>(false, 0.0f, false);
}
}  // namespace

void MenuInGame::Start() {
    SetVisible(m_btnSkip, *GameManager::m_levelRestarts > 0);
    SetVisible(m_imgInAir, false);
    SetVisible(m_imgGrounded, false);
    const bool useAds = RemoteData::IsUseAds();
    SetVisible(m_btnSkipAdsImg, useAds);
    SetVisible(m_btnSkipNoAdsImg, !useAds);
}

void MenuInGame::UpdateGroundState(bool /*isGrounded*/) {
    const GameManager* manager = GameManager::Instance.Get();
    if (!manager) return;
    const bool levelAfterThis = SaveData::Level() < SceneManager::sceneCount();
    const bool playedEnough = manager->GetJumps() > GameManager::c_jumpsToSkip ||
                              manager->GetLevelTime() > GameManager::c_timeToSkip;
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

void MenuInGame::ShowAirCue() {
    if (!m_airCue) return;
    Debug::Log("Cue: LAND FIRST!");
    SetVisible(m_slowCue, false);
    Pop(m_airCue.Get(), c_airCueSeconds);
}

void MenuInGame::ShowSlowCue() {
    if (!m_slowCue) return;
    Debug::Log("Cue: SWIPE FASTER!");
    SetVisible(m_airCue, false);
    Pop(m_slowCue.Get(), c_airCueSeconds + 0.3f);
}

}  // namespace vx
