#pragma once
// The player's figure: a physical ragdoll (pelvis, spine, head, arms and legs, each a rigid body
// jointed to its neighbours) that the player launches with swipes. It is never steered: a swipe
// that ends replaces the velocity of every body at once, so the figure flies off as a limp whole
// the way the finger went (a swipe to the right sends it toward -X, which the level camera shows
// on the right). A push counts only while the figure stands on something and the level is being
// played. Trampolines (tag "Batut") replace the velocities again with a fixed upward throw.
//
// Around play:
//   waiting    ragdoll frozen (constraints 126); both skeletons set onto the start pose holder's
//              animated pose every physics step; swipes ignored
//   playing    released, the pelvis held to its Z plane (8); the visible skin copies the physical
//              ragdoll every physics step; during the first second the pelvis is carried to the
//              start holder's depth
//   completed  stays released; both skeletons blend into the finish pose holder's pose over
//              about a second, then follow it every frame
//
// Grounding is the level state's one shared flag, kept by the `CollosionDetection` relays on
// the body parts. Scene fields: "m_power" (27), "m_pelvisRigidbody", "m_spineRigidbody",
// "SwipeTouchCount" (1), "SwipeMode" (0: end when recognised, 1: repeatedly, 2: on release),
// "m_mainRoot" (the physical ragdoll's bones), "m_skins". Main thread only.
//
// Two answers to swipes that push nothing are switches, off by default (the push is then dropped
// silently) and on in the shipped figure: with `m_sayInAir`, a swipe that ends while the figure is
// in the air during play plays the soft "denied" sound and tells `s_onSwipeInAir`, so the menus
// can show a cue; with `m_sayTooSlow`, a stroke long enough but too slow to be a swipe tells
// `s_onSwipeTooSlow` during play.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "engine/ProcessStatic.h"
#include "engine/Ref.h"
#include "engine/input/SwipeGestureRecognizer.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameHooks.h"
#include "game/Ragdoll.h"
#include "game/Skins.h"

namespace vx {

class SkinBones;

class PlayerController final : public PlayerControllerApi {
public:
    PlayerController() { Instance = this; }
    ~PlayerController() override;

    /// The player's controller in the current scene; absent once its scene is unloaded.
    static inline Ref<PlayerController> Instance;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

    /// Per body: continuous collision, interpolation, and all frozen (`isFreeze`) or free with
    /// the pelvis held to its Z plane. With `isPlay` the start depths are recorded.
    void SetRagdollParam(bool isFreeze, bool isPlay) override;
    /// Launches the figure along `vector` (its length scales the push) if it is grounded and the
    /// level is being played; counts the jump and plays the jump sound.
    void Push(const Vec3& vector);
    /// The swipe's state changes: an ended swipe pushes along (-dx, dy, 0), normalised.
    void Swipe_Updated(GestureRecognizer& gesture);
    /// A contact report of a body part: `Touched` was touched by `Main`. A beginning contact
    /// with a trampoline throws the figure. `coliderType` ("TRIGGER"/"COLLIDER") is not read.
    void GetCollide(GameObject* Touched, bool isEnter, GameObject* Main, const std::string& coliderType);
    /// The trampoline throw: (pelvis X speed × 1.2, 13, 0), at least 3 sideways when moving
    /// slowly; every body gets half, the touching part, pelvis and spine all of it.
    void BatutJump(const Vec3& moveVector, GameObject* main);

    /// Copies the physical pose onto the worn skin's skeleton.
    void CloneArrayPosition();
    /// Blends `ragdoll` from the physical pose toward `bones`' pose with weight `lepr`.
    void LerpCloneArrayPosition(float lepr, const SkinBones& bones, const Ragdoll& ragdoll);

    void SkinEnable(GameObject* skin, bool isEnable);
    /// Wears the saved skin; with `newSkin` steps the saved number first (wrapping to 0).
    void SwitchSkin(bool newSkin);
    void SetSkin(int skinNum);

    Vec3 PelvisPosition() const override;

    float m_power = 27.0f;
    Ref<Rigidbody> m_pelvisRigidbody;
    Ref<Rigidbody> m_spineRigidbody;
    std::shared_ptr<SwipeGestureRecognizer> swipe;
    int SwipeTouchCount = 1;
    SwipeEndMode SwipeMode = SwipeEndMode::EndImmediately;
    std::vector<Ref<Rigidbody>> m_ragdollRigidbody;
    Ragdoll m_mainRoot;
    Ragdoll m_visibleRoot;
    std::vector<Ref<GameObject>> m_skins;
    /// Seconds of the blend into the finish pose.
    float m_finishLerpAnim = 0;
    /// World Z of the physical hips when play began.
    float m_startPosZ = 0;
    /// Z of the start pose holder when play began.
    float m_targetPosZ = 0;

    /// Game time of the latest push (negative before the first).
    float LastPushTime() const { return m_lastPushTime; }
    /// A swipe in the air during play is answered (the "denied" sound, `s_onSwipeInAir`).
    bool m_sayInAir = false;
    /// A stroke too slow to be a swipe is answered during play (`s_onSwipeTooSlow`).
    bool m_sayTooSlow = false;
    /// Told of every swipe ignored because the figure was in the air during play.
    static inline ProcessStatic<std::function<void()>> s_onSwipeInAir{nullptr};
    /// Told of every stroke during play that was long enough for a swipe but too slow.
    static inline ProcessStatic<std::function<void()>> s_onSwipeTooSlow{nullptr};

private:
    SkinSet Skins() { return {m_skins, m_visibleRoot, true, "PlayerController"}; }
    void ApplySwipeSettings();
    void BlendBothToward(float weight, const SkinBones& pose);
    float m_lastPushTime = -1.0f;
    /// Play time counted in physics steps, for the first second's carry to the start depth: the
    /// figure is then in the same place at every step whatever the frame rate.
    float m_playStepTime = 0;
};

}  // namespace vx
