/*
 * Shows, holds back and fades a level's hint. EnableTutor() either shows it at once or leaves a
 * pending mark, which Update() redeems when the camera intro ends. From then on Update() polls the
 * game manager and, once a fade condition holds, lowers the alpha frame by frame until the object
 * is switched off.
 */
#include "game/LevelTutorController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/ui/CanvasGroup.h"
#include "game/CameraController.h"
#include "game/GameManager.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<LevelTutorController>("LevelTutorController")
                              .Field("m_text", &LevelTutorController::m_text)
                              .Field("m_fadeSeconds", &LevelTutorController::m_fadeSeconds)
                              .Field("m_waitForIntro", &LevelTutorController::m_waitForIntro)
                              .Field("m_fadeAtFinish", &LevelTutorController::m_fadeAtFinish)
                              .Field("m_fadeAfterJumps", &LevelTutorController::m_fadeAfterJumps)
                              .Handler("EnableTutor", &LevelTutorController::EnableTutor)
                              .Done();
}  // namespace

void LevelTutorController::Awake() {
    if (m_text) m_text->SetActive(false);
    Instance = this;
}

namespace {
/// The camera is still on its way back from the level intro.
bool IntroPlaying() {
    const CameraController* camera = CameraController::Instance.Get();
    return camera && camera->IntroPhase() != CameraController::Intro::None;
}
}  // namespace

void LevelTutorController::Update() {
    if (m_pending && !IntroPlaying()) {
        m_pending = false;
        Show(true);
    }
    if (!m_text || !m_text->activeSelf()) return;
    const GameManager* manager = GameManager::Instance.Get();
    if (!manager) return;
    const bool finished = m_fadeAtFinish && manager->IsLevelCompleted();
    const bool jumpedEnough = m_fadeAfterJumps > 0 && manager->GetJumps() >= m_fadeAfterJumps;
    if (!finished && !jumpedEnough) return;
    if (!m_fadeGroup) {
        CanvasGroup* group = m_text->AddComponent<CanvasGroup>();
        group->SetInteractable(false);
        group->SetBlocksRaycasts(false);
        m_fadeGroup = group;
        m_fade = 1.0f;
    }
    // At 0.3 s and a 0.016 s frame, each step takes about 0.053, so the fade needs some 19 frames.
    // The 1e-3 floor keeps a duration of 0 from dividing by zero.
    m_fade = std::max(0.0f, m_fade - Time::unscaledDeltaTime() / std::max(m_fadeSeconds, 1e-3f));
    m_fadeGroup->SetAlpha(m_fade);
    if (m_fade <= 0.0f) Show(false);
}

void LevelTutorController::Show(bool visible) {
    if (!m_text || m_text->activeSelf() == visible) return;
    m_text->SetActive(visible);
    Debug::Log(visible ? "Hint: shown" : "Hint: hidden");
}

void LevelTutorController::EnableTutor(bool isEnable) {
    // A call with false also clears the mark, so a hint cancelled during the intro does not appear
    // after it.
    m_pending = isEnable && m_waitForIntro && IntroPlaying();
    Show(isEnable && !m_pending);
    // Without this, a hint shown again after a finished fade would be active but invisible.
    if (m_fadeGroup) m_fadeGroup->SetAlpha(1.0f);
    m_fade = 1.0f;
}

}  // namespace vx
