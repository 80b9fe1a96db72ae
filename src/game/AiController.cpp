/*
 * Runs the rival on a countdown kept in the physics step: each expiry tries one launch and draws
 * the next delay. The launch direction comes in separately, from the zones reported through
 * OnTriggerStay1, and is kept until another zone replaces it. Trampoline contacts arrive through
 * GetCollide and throw the body at once, outside the timer. Start has to gather the ragdoll bodies
 * first, since freezing, launching and throwing all work on that list.
 */
#include "game/AiController.h"

#include "core/SaveData.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "game/AiTrigger.h"
#include "game/GameManager.h"
#include "game/PoseMirror.h"
#include "game/RagdollBodies.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<AiController>("AiController")
                              .Field("m_power", &AiController::m_power)
                              .Field("m_minJumpTime", &AiController::m_minJumpTime)
                              .Field("m_maxJumpTime", &AiController::m_maxJumpTime)
                              .Field("m_pelvisRigidbody", &AiController::m_pelvisRigidbody)
                              .Field("m_spineRigidbody", &AiController::m_spineRigidbody)
                              .Field("m_mainRoot", &AiController::m_mainRoot)
                              .Field("m_skins", &AiController::m_skins)
                              .Handler("PushInvoke", &AiController::PushInvoke)
                              .Handler("SwitchSkin", &AiController::SwitchSkin)
                              .Handler("SetSkin", &AiController::SetSkin)
                              .Done();
}  // namespace

void AiController::Awake() {
    Instance = this;
    AiControllerApi::Instance = this;
}

void AiController::Start() {
    m_ragdollRigidbody = ragdoll::CollectBodies(m_pelvisRigidbody.Get());
    if (m_ragdollRigidbody.empty()) Debug::LogWarning("AiController: m_pelvisRigidbody is not set");
    SetRagdollParam(true, false);
    SwitchSkin(false);
}

void AiController::SetRagdollParam(bool isFreeze, bool isPlay) {
    ragdoll::SetFreeze(m_ragdollRigidbody, m_pelvisRigidbody.Get(), isFreeze);
    // With isPlay false a countdown already running is left alone; with true a new delay replaces
    // it.
    if (isPlay) SchedulePush();
}

void AiController::SchedulePush() {
    m_pushCountdown = Random::Range(m_minJumpTime, m_maxJumpTime);
}

void AiController::PushInvoke() {
    if (normJumpVector != Vec3(0.0f)) Push(normJumpVector);
    // Rescheduled even when nothing was launched, so an attempt made in the air or without a
    // direction costs one delay and does not end the chain.
    SchedulePush();
}

void AiController::Push(const Vec3& vector) {
    const Vec3 v = vector * m_power * SaveData::JumpPower();
    GameManager* manager = GameManager::Instance.Get();
    // A refused push is dropped, not queued: the rival waits for the next attempt even if it lands
    // a step later.
    if (!m_isGrounded || !manager || manager->IsWaiting()) return;
    ragdoll::Launch(m_ragdollRigidbody, m_pelvisRigidbody.Get(), v);
}

void AiController::OnTriggerStay1(Collider& other) {
    const AiTrigger* zone = other.gameObject().GetComponent<AiTrigger>();
    if (!zone || !m_isGrounded) return;
    const Vec3 direction(zone->m_jumpVector.x, zone->m_jumpVector.y, 0.0f);
    // Only X and Y count: (3, 4) has length 5 and gives (0.6, 0.8, 0). A zero vector cannot be
    // normalised, so it clears the direction and later attempts skip the launch.
    const float length = glm::length(direction);
    normJumpVector = length > 0 ? direction / length : Vec3(0.0f);
}

void AiController::GetCollide(GameObject* Touched, bool isEnter, GameObject* Main,
                              const std::string& /*coliderType*/) {
    if (!Touched || !Main || !isEnter || !Touched->CompareTag("Batut")) return;
    auto* body = Main->GetComponent<Rigidbody>();
    if (!body) {
        Debug::LogWarning("AiController: body part '" + Main->name() + "' has no rigid body to throw");
        return;
    }
    BatutJump(body->velocity(), Main);
}

void AiController::BatutJump(const Vec3& /*moveVector*/, GameObject* main) {
    Rigidbody* pelvis = m_pelvisRigidbody.Get();
    if (!pelvis) return;
    // The throw velocity is worked out from the pelvis's X speed; the velocity passed in by
    // GetCollide plays no part.
    ragdoll::Throw(m_ragdollRigidbody, main ? main->GetComponent<Rigidbody>() : nullptr, pelvis,
                   m_spineRigidbody.Get(), ragdoll::ThrowVelocity(pelvis->velocity().x));
}

void AiController::FixedUpdate() {
    if (m_pushCountdown >= 0) {
        m_pushCountdown -= Time::fixedDeltaTime();
        // Repeated subtraction can leave a tiny remainder instead of 0; the tolerance fires the
        // attempt on that step, not one later.
        if (m_pushCountdown <= 1e-6f) {
            m_pushCountdown = -1.0f;
            PushInvoke();
        }
    }
    GameManager* manager = GameManager::Instance.Get();
    if (manager && !manager->IsWaiting() && !manager->IsLevelCompleted()) CloneArrayPosition();
}

void AiController::CloneArrayPosition() {
    vx::CloneArrayPosition(m_mainRoot, m_visibleRoot);
}

void AiController::SkinEnable(GameObject* skin, bool isEnable) {
    skins::SkinEnable(Skins(), skin, isEnable);
}
void AiController::SwitchSkin(bool newSkin) {
    skins::SwitchSkin(Skins(), newSkin);
}
void AiController::SetSkin(int skinNum) {
    skins::SetSkin(Skins(), skinNum);
}

}  // namespace vx
