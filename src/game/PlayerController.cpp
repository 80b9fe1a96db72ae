/*
 * Turns swipes and trampoline contacts into velocity changes of a ragdoll, and keeps the physical
 * and the visible skeleton in step with the level state. Start() gathers the bodies, hooks up the
 * swipe recogniser and leaves the figure frozen. Ended strokes then reach Push() through
 * Swipe_Updated(), and contact reports reach BatutJump() through GetCollide(). FixedUpdate() reads
 * the game manager each step and chooses between copying, the start pose and the finish blend;
 * Update() follows the finish pose once that blend is through.
 */
#include "game/PlayerController.h"

#include <cmath>

#include "audio_fx/HapticCues.h"
#include "audio_fx/SoundController.h"
#include "audio_fx/SoundsMan.h"
#include "core/SaveData.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/input/GestureKit.h"
#include "game/FinishChar.h"
#include "game/GameManager.h"
#include "game/PoseMirror.h"
#include "game/RagdollBodies.h"
#include "game/SkinBones.h"
#include "game/StartChar.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<PlayerController>("PlayerController")
                              .Field("m_power", &PlayerController::m_power)
                              .Field("m_pelvisRigidbody", &PlayerController::m_pelvisRigidbody)
                              .Field("m_spineRigidbody", &PlayerController::m_spineRigidbody)
                              .Field("SwipeTouchCount", &PlayerController::SwipeTouchCount)
                              .Field("SwipeMode", &PlayerController::SwipeMode)
                              .Field("m_mainRoot", &PlayerController::m_mainRoot)
                              .Field("m_skins", &PlayerController::m_skins)
                              .Field("m_sayInAir", &PlayerController::m_sayInAir)
                              .Field("m_sayTooSlow", &PlayerController::m_sayTooSlow)
                              .Handler("SwitchSkin", &PlayerController::SwitchSkin)
                              .Handler("SetSkin", &PlayerController::SetSkin)
                              .Done();
}  // namespace

PlayerController::~PlayerController() = default;

void PlayerController::Awake() {
    Instance = this;
    PlayerControllerApi::Instance = this;
}

void PlayerController::Start() {
    // Collected first, because the freeze below and each later launch or throw work on this list.
    m_ragdollRigidbody = ragdoll::CollectBodies(m_pelvisRigidbody.Get());
    if (m_ragdollRigidbody.empty()) Debug::LogWarning("PlayerController: m_pelvisRigidbody is not set");

    swipe = std::make_shared<SwipeGestureRecognizer>();
    swipe->SetStateHandler([this](GestureRecognizer& gesture) { Swipe_Updated(gesture); });
    swipe->SetDirectionThreshold(0);
    ApplySwipeSettings();
    if (GestureKit* kit = GestureKit::Current()) {
        kit->Register(swipe);
    } else {
        Debug::LogWarning("PlayerController: no gesture kit is running; swipes cannot reach the figure");
    }

    SetRagdollParam(true, false);
    SwitchSkin(false);
}

void PlayerController::OnDestroy() {
    // The state handler holds a bare `this`, so a recogniser still registered with the kit could
    // call into a destroyed controller.
    if (swipe)
        if (GestureKit* kit = GestureKit::Current()) kit->Unregister(*swipe);
}

void PlayerController::ApplySwipeSettings() {
    swipe->SetMinimumTouchCount(SwipeTouchCount);
    swipe->SetMaximumTouchCount(SwipeTouchCount);
    swipe->SetEndMode(SwipeMode);
}

// The call with `isPlay` has to come before FixedUpdate() sees the level being played: until then
// both depths are 0, and the carry would pull the hips to Z 0.
void PlayerController::SetRagdollParam(bool isFreeze, bool isPlay) {
    ragdoll::SetFreeze(m_ragdollRigidbody, m_pelvisRigidbody.Get(), isFreeze);
    if (!isPlay) return;
    if (Transform* hips = m_mainRoot.hips.Get()) m_startPosZ = hips->position().z;
    if (StartChar* start = StartChar::Instance()) {
        m_targetPosZ = start->GetStartPos().z;
    } else {
        Debug::LogWarning("PlayerController: the scene has no StartChar; the figure keeps its depth");
        m_targetPosZ = m_startPosZ;
    }
}

void PlayerController::Swipe_Updated(GestureRecognizer& gesture) {
    auto& swipeGesture = static_cast<SwipeGestureRecognizer&>(gesture);
    if (m_sayTooSlow && swipeGesture.FailedTooSlow()) {
        const GameManager* manager = GameManager::Instance.Get();
        if (manager && !manager->IsWaiting() && *s_onSwipeTooSlow) (*s_onSwipeTooSlow)();
        return;
    }
    if (gesture.State() != GestureState::Ended) return;
    // X is negated because the camera looks at the course with -X on its right. A stroke of (300,
    // 400) gives (-300, 400), length 500, and so the direction (-0.6, 0.8).
    const Vec3 direction(-swipeGesture.DistanceX(), swipeGesture.DistanceY(), 0.0f);
    const float length = glm::length(direction);
    // Written as !(length > 0) so that a NaN length is refused as well.
    if (!(length > 0) || !std::isfinite(length)) return;  // a stroke of no length has no way to go
    Push(direction / length);
}

void PlayerController::Push(const Vec3& vector) {
    const Vec3 v = vector * m_power * SaveData::JumpPower();
    GameManager* manager = GameManager::Instance.Get();
    // By the manager's state table waiting is also true after completion, so this one test refuses
    // swipes both before and after play.
    if (!manager || manager->IsWaiting()) return;
    if (!manager->GetIsGrounded()) {
        if (!m_sayInAir) return;
        SoundsMan::Play("denied", 0.0f);
        if (*s_onSwipeInAir) (*s_onSwipeInAir)();
        return;
    }
    m_lastPushTime = Time::time();
    ragdoll::Launch(m_ragdollRigidbody, m_pelvisRigidbody.Get(), v);
    // Only a positive X gives +1, so a push straight up is reported as -1.
    manager->Jump(vector.x > 0 ? 1 : -1);
    if (SoundController* sounds = SoundController::Instance.Get()) sounds->PlayJump();
    Buzz(HapticCue::Launch);
}

void PlayerController::GetCollide(GameObject* Touched, bool isEnter, GameObject* Main,
                                  const std::string& /*coliderType*/) {
    if (!Touched || !Main || !isEnter || !Touched->CompareTag("Batut")) return;
    auto* body = Main->GetComponent<Rigidbody>();
    if (!body) {
        Debug::LogWarning("PlayerController: body part '" + Main->name() + "' has no rigid body to throw");
        return;
    }
    BatutJump(body->velocity(), Main);
}

// Unlike Push(), a throw asks neither for ground nor for a level in play, and it is not counted as
// a jump.
void PlayerController::BatutJump(const Vec3& /*moveVector*/, GameObject* main) {
    Rigidbody* pelvis = m_pelvisRigidbody.Get();
    if (!pelvis) return;
    // The pelvis speed is read before Throw() replaces it, whichever part touched the trampoline.
    const Vec3 v = ragdoll::ThrowVelocity(pelvis->velocity().x);
    ragdoll::Throw(m_ragdollRigidbody, main ? main->GetComponent<Rigidbody>() : nullptr, pelvis,
                   m_spineRigidbody.Get(), v);
    if (SoundController* sounds = SoundController::Instance.Get()) sounds->PlayFall(true);
}

void PlayerController::FixedUpdate() {
    // Repeated every step so that a change to the swipe fields reaches the live recogniser.
    if (swipe) ApplySwipeSettings();
    GameManager* manager = GameManager::Instance.Get();
    if (!manager) return;
    const bool completed = manager->IsLevelCompleted();
    const bool waiting = manager->IsWaiting();

    if (!completed && !waiting) CloneArrayPosition();

    // The completed test matters: waiting holds after the finish too, and the start pose would
    // then fight the finish blend.
    if (waiting && !completed) {
        if (StartChar* start = StartChar::Instance(); start && start->m_bones)
            BlendBothToward(1.0f, *start->m_bones);
    }

    // The play time of this step, counted from the release in steps.
    if (!waiting && !completed && m_playStepTime < 1.0f) {
        if (Transform* hips = m_mainRoot.hips.Get()) {
            Vec3 p = hips->position();
            // Linear over one second: from depth 2 to 0, at 0.25 s, z is 1.5. X and Y are read
            // afresh and written back unchanged, so the flight itself is left alone.
            const float z = m_startPosZ + (m_targetPosZ - m_startPosZ) * m_playStepTime;
            if (std::abs(p.z - z) > 1e-6f) {
                p.z = z;
                hips->SetPosition(p);
            }
        }
        m_playStepTime += Time::fixedDeltaTime();
    }

    // The elapsed seconds serve directly as the blend weight. The physical skeleton is both source
    // and target, so each step starts from the previous result and, physics aside, the gap closes
    // faster than the weight grows: weights 0.02, 0.04 and 0.06 leave about 88 % of it, not 94 %.
    if (completed && m_finishLerpAnim < 1) {
        m_finishLerpAnim += Time::fixedDeltaTime();
        if (FinishChar* finish = FinishChar::Instance.Get(); finish && finish->m_bones)
            BlendBothToward(m_finishLerpAnim, *finish->m_bones);
    }
}

void PlayerController::Update() {
    GameManager* manager = GameManager::Instance.Get();
    // Past 1 the weight is clamped to 1 inside the blend, so this copies the finish pose exactly,
    // once per rendered frame.
    if (!manager || !manager->IsLevelCompleted() || !(m_finishLerpAnim > 1)) return;
    if (FinishChar* finish = FinishChar::Instance.Get(); finish && finish->m_bones)
        BlendBothToward(m_finishLerpAnim, *finish->m_bones);
}

// The visible skeleton must go first, since both blends start from the physical one. With a bone
// at 0, a pose at 8 and weight 0.5, both end at 4; in the reverse order the visible bone would
// start from 4 and land on 6.
void PlayerController::BlendBothToward(float weight, const SkinBones& pose) {
    LerpCloneArrayPosition(weight, pose, m_visibleRoot);
    LerpCloneArrayPosition(weight, pose, m_mainRoot);
}

void PlayerController::CloneArrayPosition() {
    vx::CloneArrayPosition(m_mainRoot, m_visibleRoot);
}

void PlayerController::LerpCloneArrayPosition(float lepr, const SkinBones& bones, const Ragdoll& ragdoll) {
    vx::LerpCloneArrayPosition(lepr, bones, ragdoll, m_mainRoot);
}

void PlayerController::SkinEnable(GameObject* skin, bool isEnable) {
    skins::SkinEnable(Skins(), skin, isEnable);
}
void PlayerController::SwitchSkin(bool newSkin) {
    skins::SwitchSkin(Skins(), newSkin);
}
void PlayerController::SetSkin(int skinNum) {
    skins::SetSkin(Skins(), skinNum);
}

// Falls back to this object's own position when the pelvis body is unset or gone, so callers need
// no check.
Vec3 PlayerController::PelvisPosition() const {
    if (const Rigidbody* pelvis = m_pelvisRigidbody.Get()) return pelvis->position();
    return transform().position();
}

}  // namespace vx
