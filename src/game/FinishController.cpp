/*
 * Turns the first touch of the player's figure into one level completion and tells the rival race
 * when the rival arrives. OnTriggerEnter sorts bodies by tag and calls SetLevelCompleted, which is
 * also registered as a scene handler.
 */
#include "game/FinishController.h"

#include "audio_fx/HapticCues.h"
#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "game/AssetContainer.h"
#include "game/GameManager.h"
#include "game/RivalRace.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<FinishController>("FinishController")
                              .Field("m_finishFX", &FinishController::m_finishFX)
                              .Field("charOffest", &FinishController::charOffest)
                              .Handler("SetLevelCompleted", &FinishController::SetLevelCompleted)
                              .Done();
}  // namespace

void FinishController::Start() {
    m_isWorked = false;
}

void FinishController::OnTriggerEnter(Collider& other) {
    if (other.gameObject().CompareTag("AI")) {
        // The rival cannot finish; where its race is run, its arrival decides the race.
        if (RivalRace* race = RivalRace::Instance.Get()) race->OnRivalAtFinish();
        return;
    }
    // The figure has many tagged parts, each raising its own event. The flag is set before
    // completing, so later parts stop here.
    if (!other.gameObject().CompareTag("Player") || m_isWorked) return;
    m_isWorked = true;
    Buzz(HapticCue::Finish);
    SetLevelCompleted();
}

void FinishController::SetLevelCompleted() {
    if (m_finishFX) m_finishFX->SetActive(true);
    if (GameManager* manager = GameManager::Instance.Get()) {
        manager->SetLevelCompleted();
    } else {
        Debug::LogWarning("FinishController: the scene has no GameManager; the level cannot be completed");
    }
    AssetContainer* assets = AssetContainer::Instance();
    // A missing template costs only the pose: the effect and the level state are already done by
    // now.
    if (!assets || !assets->finishChar) {
        Debug::LogWarning(
            "FinishController: the scene's AssetContainer has no finishChar template; no finish pose");
        return;
    }
    // With the default offset, a trigger at (40, 1, 0) puts the holder at (40, 1.2, 0), unrotated
    // whatever the trigger's own rotation.
    m_finishDance = Instantiate(*assets->finishChar, transform().position() + charOffest, math::Identity());
}

}  // namespace vx
