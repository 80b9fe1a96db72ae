#include "game/CameraController.h"

#include <algorithm>
#include <array>

#include "core/SaveData.h"
#include "engine/App.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/FinishChar.h"
#include "game/FinishController.h"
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
                              .Field("m_lookAheadAtStart", &CameraController::m_lookAheadAtStart)
                              .Field("m_introFlyOver", &CameraController::m_introFlyOver)
                              .Field("m_introHoldSeconds", &CameraController::m_introHoldSeconds)
                              .Field("m_introGlideSeconds", &CameraController::m_introGlideSeconds)
                              .Field("m_introGlideSpeed", &CameraController::m_introGlideSpeed)
                              .Field("m_introGlideMaxSeconds", &CameraController::m_introGlideMaxSeconds)
                              .Field("m_introBreakSeconds", &CameraController::m_introBreakSeconds)
                              .Field("m_introPullBack", &CameraController::m_introPullBack)
                              .Field("m_introFinishShift", &CameraController::m_introFinishShift)
                              .Handler("SetMovedWay", &CameraController::SetMovedWay)
                              .Handler("SetCamParam", &CameraController::SetCamParam)
                              .Handler("SwitchAngle", &CameraController::SwitchAngle)
                              .Handler("IncrementParam", &CameraController::IncrementParam)
                              .Done();

float Weight(float w) {
    return glm::clamp(w, 0.0f, 1.0f);
}

/// The share of a phase of `seconds` that `t` seconds cover, 0 to 1 (1 for a phase of no length).
float Share(float t, float seconds) {
    return seconds > 0.0f ? Weight(t / seconds) : 1.0f;
}

/// Eases in and out with no speed and no change of speed at either end.
float SmootherStep(float u) {
    return u * u * u * (u * (u * 6.0f - 15.0f) + 10.0f);
}

/// The corners of the box that the visible pieces of a finish gate fill (its poles, banner and
/// line; not its effects, which stay hidden until the finish), or false if it shows nothing.
bool GateBox(const GameObject& gate, Vec3& lo, Vec3& hi) {
    bool any = false;
    for (const MeshRenderer* piece : gate.GetComponentsInChildren<MeshRenderer>()) {
        if (!piece->isActiveAndEnabled()) continue;
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 sign((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                            (corner & 4) ? 0.5f : -0.5f);
            const Vec3 at = piece->transform().TransformPoint(piece->center + sign * piece->size);
            lo = any ? glm::min(lo, at) : at;
            hi = any ? glm::max(hi, at) : at;
            any = true;
        }
    }
    return any;
}

/// Whether the whole box from `lo` to `hi` lies in the picture of `view` as it stands now.
bool InView(const Camera& view, const Vec3& lo, const Vec3& hi) {
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 at((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        const Vec3 v = view.WorldToViewportPoint(at);
        if (v.z <= view.nearClipPlane || v.x < 0.0f || v.x > 1.0f || v.y < 0.0f || v.y > 1.0f) return false;
    }
    return true;
}
}  // namespace

void CameraController::Awake() {
    Instance = this;
    CameraControllerApi::Instance = this;
}

void CameraController::Start() {
    transform().SetEulerAngles(m_camRoration);
    if (const TouchInput* touches = TouchInput::Current()) m_touchesSeen = touches->BegunCount();
    m_camPos = SaveData::CamPos();
    SetCamParam();
    if (m_lookAheadAtStart) m_movedWay = -1;
    if (m_introFlyOver) StartIntro();
}

void CameraController::Update() {
    // Any finger that goes down (on a button too) ends the intro; the touch itself goes on to
    // the buttons and the swipe as always.
    const TouchInput* touches = TouchInput::Current();
    const std::uint64_t begun = touches ? touches->BegunCount() : 0;
    const bool fingerWentDown = begun != m_touchesSeen;
    m_touchesSeen = begun;
    if (m_intro != Intro::Hold && m_intro != Intro::Glide) return;
    if (fingerWentDown) BreakIntro();
}

Vec3 CameraController::FollowPosition() const {
    return m_intro == Intro::None ? transform().position() : m_follow;
}

void CameraController::StartIntro() {
    // A restart of the level the intro was last decided for skips it; entering a level plays it.
    const int scene = SceneManager::activeSceneIndex();
    const bool restarted = *GameManager::m_isLevelRestartded && *s_introScene == scene;
    *s_introScene = scene;
    if (restarted) return;

    PlayerController* player = PlayerController::Instance.Get();
    const Rigidbody* pelvis = player ? player->m_pelvisRigidbody.Get() : nullptr;
    const Camera* view = gameObject().GetComponent<Camera>();
    const std::vector<FinishController*> finishes = CurrentWorld().FindObjectsOfType<FinishController>();
    if (!pelvis || !view || finishes.empty()) return;
    const GameObject& gate = finishes.front()->gameObject();
    Vec3 lo, hi;
    if (!GateBox(gate, lo, hi)) lo = hi = gate.transform().position();

    // Where the follow comes to rest over the figure as it stands, turned as the follow will be
    // (the turn from the preset's yaw is skipped, so the framing below holds).
    Transform& self = transform();
    const Vec3 p = pelvis->position();
    const Vec3 startPosition = self.position();
    const Quat startRotation = self.rotation();
    Vec3 settled = startPosition;
    for (int i = 0; i < 400; ++i)
        settled = FollowStep(settled, p);
    self.SetPositionAndRotation(settled, math::FromEuler(GoalAngles()));
    if (InView(*view, lo, hi)) return self.SetPositionAndRotation(startPosition, startRotation);

    // The gate seen from the height and distance at which the follow sees the figure, moved by
    // the shift, and further back until all of it shows.
    const Vec3 gateFoot(0.5f * (lo.x + hi.x), lo.y, p.z);
    Vec3 framing = gateFoot + Vec3(0.0f, settled.y - p.y, settled.z - p.z) + m_introFinishShift;
    self.SetPosition(framing);
    for (int i = 0; i < 40 && !InView(*view, lo, hi); ++i) {
        framing -= self.forward();
        self.SetPosition(framing);
    }
    m_follow = settled;
    m_introFrom = framing;
    // A long course takes longer to fly back over, so that it reads on the way instead of
    // streaking past: at most the mean speed, within the glide's shortest and longest times.
    const float way = glm::length(settled - framing);
    const float longest = std::max(m_introGlideSeconds, m_introGlideMaxSeconds);
    m_introGlide = m_introGlideSpeed > 0.0f
                       ? std::clamp(way / m_introGlideSpeed, m_introGlideSeconds, longest)
                       : m_introGlideSeconds;
    m_introTime = 0.0f;
    m_intro = Intro::Hold;
}

void CameraController::BreakIntro() {
    if (m_intro == Intro::None || m_intro == Intro::Break) return;
    // Cut short mid-glide, the blend goes on at the glide's speed and takes no longer than the
    // glide had left, so the camera neither stops dead nor overshoots the figure.
    m_introBreak = m_introBreakSeconds;
    if (m_intro == Intro::Glide) m_introBreak = std::min(m_introBreak, m_introGlide - m_introTime);
    m_introFrom = transform().position();
    m_introTime = 0.0f;
    m_intro = Intro::Break;
}

void CameraController::StepIntro(float step) {
    Transform& self = transform();
    const Vec3 was = self.position();
    m_introTime += step;
    Vec3 at = m_follow;
    if (m_intro == Intro::Hold && m_introTime < m_introHoldSeconds) {
        at = m_introFrom;
    } else if (m_intro == Intro::Hold || m_intro == Intro::Glide) {
        if (m_intro == Intro::Hold) {
            m_introTime -= m_introHoldSeconds;
            m_intro = Intro::Glide;
        }
        const float u = Share(m_introTime, m_introGlide);
        const float s = SmootherStep(u);
        // The glide draws back a little on the way, most at its middle, so more of the course
        // shows.
        const float back = m_introPullBack * 4.0f * s * (1.0f - s);
        at = glm::mix(m_introFrom, m_follow, s) - self.forward() * back;
        if (u >= 1.0f) m_intro = Intro::None;
    } else {
        // From where the intro was cut short, leaving at its speed and arriving at rest on the
        // follow (a cubic Hermite curve).
        const float u = Share(m_introTime, m_introBreak);
        const float u2 = u * u, u3 = u2 * u;
        at = (2.0f * u3 - 3.0f * u2 + 1.0f) * m_introFrom +
             (u3 - 2.0f * u2 + u) * m_introBreak * m_introVelocity + (3.0f * u2 - 2.0f * u3) * m_follow;
        if (u >= 1.0f) m_intro = Intro::None;
    }
    // The speed the blend after a cut leaves at: kept from the hold and the glide, not the blend.
    if (m_intro != Intro::Break) m_introVelocity = step > 0.0f ? (at - was) / step : Vec3(0.0f);
    if (m_intro == Intro::None) at = m_follow;
    self.SetPosition(at);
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

Vec3 CameraController::FollowStep(const Vec3& c, const Vec3& p) const {
    const Vec3 presetShift(static_cast<float>(m_camPos) * 0.03f, 0.0f, 0.0f);
    const float x = c.x + (p.x - c.x) * 0.1f;
    const float y = glm::clamp(c.y + (p.y - c.y) * 0.04f, m_minPosition, 100.0f);
    const float z = p.z;
    return Vec3(x, y, z) + m_cameraOffset + presetShift;
}

Vec3 CameraController::GoalAngles() const {
    return m_camRoration + Vec3(0.0f, static_cast<float>(m_camPos * 5 * -m_movedWay), 0.0f);
}

void CameraController::TurnStep(float step) {
    Transform& self = transform();
    const Vec3 o = self.eulerAngles();
    const Vec3 g = GoalAngles();
    self.SetEulerAngles(o + (g - o) * Weight(2.0f * step));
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
        m_intro = Intro::None;
        FinishChar* finish = FinishChar::Instance.Get();
        if (!finish || !finish->m_bones) return;
        const Vec3 target = finish->m_bones->transform().position() + m_cameraOffsetOnFinish + presetShift;
        self.SetPosition(c + (target - c) * Weight(step));
        return;
    }

    if (m_intro != Intro::None) {
        if (!manager || !manager->IsWaiting()) BreakIntro();
        m_follow = FollowStep(m_follow, p);
        TurnStep(step);
        StepIntro(step);
        return;
    }
    self.SetPosition(FollowStep(c, p));
    TurnStep(step);
}

}  // namespace vx
