#include "game/CameraController.h"

#include "core/SaveData.h"
#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/FinishChar.h"
#include "game/GameManager.h"
#include "game/PlayerController.h"
#include "game/SkinBones.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<CameraController>("CameraController")
                              .Field("m_minPosition", &CameraController::m_minPosition)
                              .Field("m_cameraOffset", &CameraController::m_cameraOffset)
                              .Field("m_cameraOffsetOnFinish", &CameraController::m_cameraOffsetOnFinish)
                              .Field("m_camRoration", &CameraController::m_camRoration)
                              .Handler("SetMovedWay", &CameraController::SetMovedWay)
                              .Handler("SetCamParam", &CameraController::SetCamParam)
                              .Handler("SwitchAngle", &CameraController::SwitchAngle)
                              .Handler("IncrementParam", &CameraController::IncrementParam)
                              .Done();

float Weight(float w) {
    return glm::clamp(w, 0.0f, 1.0f);
}
}  // namespace

void CameraController::Awake() {
    Instance = this;
    CameraControllerApi::Instance = this;
}

void CameraController::Start() {
    transform().SetEulerAngles(m_camRoration);
    m_camPos = SaveData::CamPos();
    SetCamParam();
}

void CameraController::SetMovedWay(int way) {
    m_movedWay = way < 0 ? way : 0;
}

void CameraController::SetCamParam() {
    transform().SetEulerAngles(m_camRoration +
                               Vec3(0.0f, static_cast<float>(SaveData::CamPos()) * 5.0f, 0.0f));
}

void CameraController::SwitchAngle() {
    IncrementParam();
}

void CameraController::IncrementParam() {
    int preset = SaveData::CamPos() + 1;
    if (preset >= 10) preset = 0;
    SaveData::SetCamPos(preset);
    m_camPos = SaveData::CamPos();
}

void CameraController::FixedUpdate() {
    if (Time::timeScale() == 0) return;
    PlayerController* player = PlayerController::Instance.Get();
    Rigidbody* pelvis = player ? player->m_pelvisRigidbody.Get() : nullptr;
    if (!pelvis) return;

    Transform& self = transform();
    const Vec3 c = self.position();
    const Vec3 p = pelvis->position();
    const float step = Time::fixedDeltaTime();
    const Vec3 presetShift(static_cast<float>(m_camPos) * 0.03f, 0.0f, 0.0f);

    GameManager* manager = GameManager::Instance.Get();
    if (manager && manager->IsLevelCompleted()) {
        FinishChar* finish = FinishChar::Instance.Get();
        if (!finish || !finish->m_bones) return;
        const Vec3 target = finish->m_bones->transform().position() + m_cameraOffsetOnFinish + presetShift;
        self.SetPosition(c + (target - c) * Weight(step));
        return;
    }

    const float x = c.x + (p.x - c.x) * 0.1f;
    const float y = glm::clamp(c.y + (p.y - c.y) * 0.04f, m_minPosition, 100.0f);
    const float z = p.z;
    self.SetPosition(Vec3(x, y, z) + m_cameraOffset + presetShift);

    const Vec3 o = self.eulerAngles();
    const Vec3 g = m_camRoration + Vec3(0.0f, static_cast<float>(m_camPos * 5 * -m_movedWay), 0.0f);
    self.SetEulerAngles(o + (g - o) * Weight(2.0f * step));
}

}  // namespace vx
