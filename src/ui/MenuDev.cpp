/*
 * Steps stored settings and levels from buttons and shows the results as text. The camera and skin
 * buttons call handlers by name on the camera and the figure, while the other steps write SaveData
 * directly. Labels are read back from SaveData after a change instead of being tracked here, so
 * RefreshLabels has to come last. Visibility follows m_isShowDev, which Start applies to the panel
 * of each new scene.
 */
#include "ui/MenuDev.h"

#include <cmath>
#include <cstdio>

#include "core/SaveData.h"
#include "engine/Engine.h"
#include "game/GameHooks.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "ui/CanvasController.h"
#include "ui/UiText.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<MenuDev>("MenuDev")
                              .Field("m_txtLevelName", &MenuDev::m_txtLevelName)
                              .Field("m_txtDiffuculty", &MenuDev::m_txtDiffuculty)
                              .Field("m_txtCamButton", &MenuDev::m_txtCamButton)
                              .Field("m_txtSkinButton", &MenuDev::m_txtSkinButton)
                              .Field("m_txtJumpPowerButton", &MenuDev::m_txtJumpPowerButton)
                              .Handler("OnClickShowDevMenu", &MenuDev::OnClickShowDevMenu)
                              .Handler("OnClickReset", &MenuDev::OnClickReset)
                              .Handler("OnClickChangeCamAngle", &MenuDev::OnClickChangeCamAngle)
                              .Handler("OnClickChangeSkin", &MenuDev::OnClickChangeSkin)
                              .Handler("OnClickChangeJumoPower", &MenuDev::OnClickChangeJumoPower)
                              .Handler("OnClickChangeEnv1111", &MenuDev::OnClickChangeEnv1111)
                              .Handler("OnClickNextLevel", &MenuDev::OnClickNextLevel)
                              .Handler("OnClickPrevLevel", &MenuDev::OnClickPrevLevel)
                              .Done();

constexpr float c_jumpPowerStep = 0.05f;
constexpr float c_jumpPowerMax = 1.5f;
constexpr float c_jumpPowerWrap = 1.0f;
constexpr int c_envTypeMax = 2;

// Calls a handler that the camera or the figure registers, by name: the panel needs no more of
// them than the one operation.
void CallOn(Component* target, const char* what, const char* handler, const Json& arg = Json()) {
    // A scene without a camera or figure costs a warning, and the panel goes on working.
    if (!target) {
        Debug::LogWarning(std::string("MenuDev: the scene has no ") + what);
        return;
    }
    if (!Registry::CallHandler(*target, handler, arg))
        Debug::LogWarning(std::string("MenuDev: the ") + what + " has no " + handler);
}
}  // namespace

void MenuDev::Start() {
    SetText(m_txtLevelName, "name :" + SceneManager::activeSceneName());
    RefreshLabels();
    // The scene may store the panel either way; the process-wide flag decides.
    gameObject().SetActive(*m_isShowDev);
}

void MenuDev::Update() {
    // The readout is rebuilt every frame from the level state; without one the last text stays.
    if (const GameManager* manager = GameManager::Instance.Get())
        SetText(m_txtDiffuculty, DifficultyText(manager->GetJumps(), manager->GetLevelTime()));
}

std::string MenuDev::DifficultyText(int jumps, int seconds) {
    float difficulty = 0.0f;
    // Both counts become floats before dividing, as whole-number division would give 0 whenever
    // jumps are fewer than seconds. For 7 jumps in 9 seconds: 0.778 / 60 * 1000 is 12.96, shown as
    // 13.
    if (seconds != 0) difficulty = static_cast<float>(jumps) / static_cast<float>(seconds) / 60.0f * 1000.0f;
    const long rounded = std::lround(difficulty);
    return "DIF = " + std::to_string(rounded) + " / J = " + std::to_string(jumps) +
           " / T = " + std::to_string(seconds);
}

std::string MenuDev::PowerText(float jumpPower) {
    char text[32];
    // Two decimals are enough for steps of 0.05. An oversized stored value is cut at 31 characters
    // instead of running past the buffer.
    std::snprintf(text, sizeof text, "PWR %.2f", static_cast<double>(jumpPower));
    return text;
}

void MenuDev::RefreshLabels() {
    SetText(m_txtCamButton, "CAM #" + std::to_string(SaveData::CamPos()));
    SetText(m_txtSkinButton, "SKIN #" + std::to_string(SaveData::Skin()));
    SetText(m_txtJumpPowerButton, PowerText(SaveData::JumpPower()));
}

void MenuDev::OnClickShowDevMenu() {
    *m_isShowDev = !*m_isShowDev;
    const CanvasController* root = CanvasController::Instance.Get();
    // The component that receives the press need not be the panel itself: the root's panel is
    // preferred, and this object is switched only when the root names none.
    MenuDev* panel = root && root->m_devMenu ? root->m_devMenu.Get() : this;
    panel->gameObject().SetActive(*m_isShowDev);
}

void MenuDev::OnClickReset() {
    if (GameManager* manager = GameManager::Instance.Get()) {
        manager->RESET();
    } else {
        Debug::LogWarning("MenuDev: the scene has no GameManager to reset the progress");
    }
}

void MenuDev::OnClickChangeCamAngle() {
    CallOn(CameraControllerApi::Instance.Get(), "camera", "SwitchAngle");
    RefreshLabels();
}

void MenuDev::OnClickChangeSkin() {
    CallOn(PlayerControllerApi::Instance.Get(), "player figure", "SwitchSkin", true);
    RefreshLabels();
}

void MenuDev::OnClickChangeJumoPower() {
    float power = SaveData::JumpPower() + c_jumpPowerStep;
    // Only the top end wraps: 1.20 becomes 1.25, while a saved value under 1.0, such as 0.50, just
    // climbs to 0.55.
    if (power > c_jumpPowerMax) power = c_jumpPowerWrap;
    SaveData::SetJumpPower(power);
    RefreshLabels();
}

void MenuDev::OnClickChangeEnv1111() {
    // A hand-edited save may hold anything: worked out wide, so INT_MAX wraps to 0 as well.
    const long long next = static_cast<long long>(SaveData::EnvType()) + 1;
    // The cycle runs 0, 1, 2, 0. A negative save also comes back into range: -5 gives -4, which
    // becomes 0.
    const int env = next > c_envTypeMax || next < 0 ? 0 : static_cast<int>(next);
    SaveData::SetEnvType(env);
    // EnvEnable is passed no value, so the new type is saved before the call.
    if (LevelController* backdrop = LevelController::Instance.Get()) backdrop->EnvEnable();
}

void MenuDev::OnClickNextLevel() {
    const long long wide = static_cast<long long>(SaveData::Level()) + 1;
    // Levels are scene indices, so with 10 scenes level 9 is the last and the press does nothing.
    // The sum is widened so that a huge saved level cannot overflow past this test.
    if (wide >= SceneManager::sceneCount()) return;
    const int next = static_cast<int>(wide);
    SaveData::SetLevel(next);
    SceneManager::LoadScene(next);
}

void MenuDev::OnClickPrevLevel() {
    const int level = SaveData::Level();
    // Level 1 is the lowest reachable from here; scene 0 is never loaded by this button.
    if (level < 2) return;
    // The level is saved before its scene is loaded, which keeps the saved number and the running
    // scene in step.
    SaveData::SetLevel(level - 1);
    SceneManager::LoadScene(level - 1);
}

}  // namespace vx
