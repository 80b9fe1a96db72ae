#pragma once
// The rival: a second ragdoll of the player's build that hops along the course by itself. It is
// not steered toward a goal. Steering zones (`AiTrigger`) give it a jump direction while it
// stands grounded in them, and a timer with random intervals pushes it off in the last adopted
// direction whenever it is grounded at that moment. Trampolines throw it like the player. It
// collects nothing and cannot finish (its parts are tagged "AI"); it is a race to look at.
//
// Unlike the player's figure: its own grounded flag, no jump count, no sounds, no camera; before
// play it stands frozen where the scene put it, and after the finish its skin keeps the last
// copied pose. At most one per level; `Instance` is absent in a level without one.
//
// Scene fields: "m_power" (27), "m_minJumpTime" (0.5 s), "m_maxJumpTime" (2 s),
// "m_pelvisRigidbody", "m_spineRigidbody", "m_mainRoot", "m_skins". Main thread only.

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameHooks.h"
#include "game/Ragdoll.h"
#include "game/Skins.h"

namespace vx {

class AiController final : public AiControllerApi {
public:
    AiController() { Instance = this; }

    /// The rival of the current scene; absent in a level without one.
    static inline Ref<AiController> Instance;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    /// Freezes or releases the ragdoll as the player's does; with `isPlay` the push timer starts.
    void SetRagdollParam(bool isFreeze, bool isPlay) override;
    /// One attempt of the timer: push along the adopted direction (if any), then schedule the
    /// next attempt after a random delay in [m_minJumpTime, m_maxJumpTime].
    void PushInvoke();
    /// Launches the rival along `vector` if it is grounded and the level is being played.
    void Push(const Vec3& vector);
    /// A body part stays in `other`: a steering zone gives its direction while grounded.
    void OnTriggerStay1(Collider& other);
    /// A beginning contact or trigger entry with a trampoline throws the rival.
    void GetCollide(GameObject* Touched, bool isEnter, GameObject* Main, const std::string& coliderType = "");
    /// The player's trampoline throw, without the sound.
    void BatutJump(const Vec3& moveVector, GameObject* main);

    void CloneArrayPosition();

    void SkinEnable(GameObject* skin, bool isEnable);
    /// Wears the saved skin, or skin 0 when the saved number is beyond this shorter list (the
    /// stored number is the player's choice and is left alone).
    void SwitchSkin(bool newSkin);
    void SetSkin(int skinNum);

    float m_power = 27.0f;
    float m_minJumpTime = 0.5f;
    float m_maxJumpTime = 2.0f;
    /// Seconds left before the next push attempt, counted down in the physics steps so that the
    /// rival pushes at the same step whatever the frame rate (negative: none due).
    float m_pushCountdown = -1.0f;
    /// Whether a push attempt is due later (the timer runs).
    bool PushPending() const { return m_pushCountdown >= 0; }
    Ref<Rigidbody> m_pelvisRigidbody;
    Ref<Rigidbody> m_spineRigidbody;
    std::vector<Ref<Rigidbody>> m_ragdollRigidbody;
    Ragdoll m_mainRoot;
    Ragdoll m_visibleRoot;
    std::vector<Ref<GameObject>> m_skins;
    bool m_isGrounded = false;
    /// The direction adopted from the last steering zone: length 1, or 0 before any.
    Vec3 normJumpVector{0.0f};

private:
    SkinSet Skins() { return {m_skins, m_visibleRoot, false, "AiController"}; }
    void SchedulePush();
};

}  // namespace vx
