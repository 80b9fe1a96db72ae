/*
 * Tracks the figure's best progress along the course and speaks up when play time passes without
 * beating it by enough. The first frame of play fixes the direction and the starting best; each
 * later frame of play either raises the best and clears the wait, or adds to the wait until the
 * line is due.
 */
#include "ui/StuckHint.h"

#include "engine/Engine.h"
#include "game/CameraController.h"
#include "game/FinishController.h"
#include "game/GameManager.h"
#include "game/PlayerController.h"
#include "game/StartChar.h"
#include "ui/UiToast.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<StuckHint>("StuckHint")
                              .Field("m_stuckSeconds", &StuckHint::m_stuckSeconds)
                              .Field("m_minGain", &StuckHint::m_minGain)
                              .Done();
}  // namespace

void StuckHint::Update() {
    GameManager* manager = GameManager::Instance.Get();
    PlayerController* player = PlayerController::Instance.Get();
    if (!manager || !player || manager->IsWaiting() || manager->IsLevelCompleted()) return;
    const float x = player->PelvisPosition().x;
    if (!m_started) {
        m_started = true;
        const std::vector<FinishController*> finishes = CurrentWorld().FindObjectsOfType<FinishController>();
        if (!finishes.empty()) {
            const float startX = StartChar::Instance() ? StartChar::Instance()->GetStartPos().x : x;
            // With the start at x = 0 and the finish at x = -40 this gives -1, so moving to x = -2
            // counts as headway 2. With no finish in the world the default of -1 stays.
            m_way = finishes.front()->transform().position().x >= startX ? 1.0f : -1.0f;
        }
        m_best = x * m_way;
        m_waited = 0;
        return;
    }
    const float headway = x * m_way;
    if (headway >= m_best + m_minGain) {
        m_best = headway;
        m_waited = 0;
        m_saidThisSpell = false;
        return;
    }
    // The wait keeps growing during the camera's intro, so the line may come on the first frame
    // after it.
    m_waited += Time::deltaTime();
    if (m_saidThisSpell || m_waited < m_stuckSeconds) return;
    // The camera's intro shows the finish first: the line waits until it is back on the figure.
    if (CameraController* camera = CameraController::Instance.Get();
        camera && camera->IntroPhase() != CameraController::Intro::None)
        return;
    m_saidThisSpell = true;
    ++m_said;
    Debug::Log(std::string("Hint: ") + c_text);
    UiToast::Say(c_text);
}

}  // namespace vx
