#pragma once
// The follow camera on the level's camera: keeps the player's figure in view from the side.
// Every physics step (unless the time scale is 0) it follows the pelvis quickly in X (10 % of the
// gap per step) and slowly in Y (4 %, the followed Y held in [m_minPosition, 100]), takes the
// pelvis's Z, and adds the offset after the blend; its yaw turns toward the side of the last
// jump. After the finish it glides to a fixed framing of the finish pose holder by the step
// length's fraction of the gap per step, and no longer turns.
//
// Because the offset is added after the blend, at rest the camera settles at
// pelvis + (10 × (offset.x + preset × 0.03), 25 × offset.y, offset.z): scene offsets act ten times
// in X and twenty-five times in Y. The saved preset "cam_pos" (0 to 9, default 2) adds
// preset × 0.03 to X and a yaw step of preset × 5 degrees.
//
// The level intro (off unless the scene switches it on): when a level is entered and its finish
// gate is outside the view the camera settles to over the figure, the camera starts framing the
// whole gate with some of the course before it, holds there `m_introHoldSeconds`, then glides
// back along the course to the figure over `m_introGlideSeconds` or longer on a long course, up to
// `m_introGlideMaxSeconds`, at a mean speed of at most `m_introGlideSpeed` (eased, pulled back by up to
// `m_introPullBack` metres mid-way), ending exactly where the follow stands. All the while the
// follow runs on unseen from the figure and the camera turns as the follow turns it, so the
// hand-over has no jump in position or angle. A finger going down anywhere, or the level leaving
// the waiting state, cuts the intro short: the camera blends from where it is, at the speed it
// had, onto the follow over `m_introBreakSeconds` (or what was left of the glide, if less). The
// intro never touches input or physics. A restart of the same level skips it (remembered for the
// run of the game only, not saved).
//
// Looking ahead from the start (off unless the scene switches it on, as the shipped camera does):
// the level starts as if its last jump had gone toward -X, the way the courses run, so the
// camera keeps the preset's yaw that scene start gives it instead of turning back to the base
// orientation before the first jump. The figure then stands where it will stand after every
// forward jump, with the course ahead in view, from the first frame of play.
//
// Scene fields: "m_minPosition" (4), "m_lookAheadAtStart" (false), "m_cameraOffset",
// "m_cameraOffsetOnFinish", "m_camRoration" (Euler degrees; the levels look along -Z with a yaw of 180),
// "m_introFlyOver" (false), "m_introHoldSeconds" (0.8), "m_introGlideSeconds" (1.5), "m_introGlideSpeed" (30
// m/s), "m_introGlideMaxSeconds" (3), "m_introBreakSeconds" (0.5), "m_introPullBack" (4 m),
// "m_introFinishShift" (where the camera frames the gate from: X from the gate's middle, Y from its foot plus
// the follow's height over the pelvis, Z the follow's distance; (1.5, 1, 0) puts the gate right of the
// middle, the course before it in view). Main thread, in the physics step.

#include <cstdint>

#include "engine/MathUtil.h"
#include "engine/ProcessStatic.h"
#include "engine/Ref.h"
#include "game/GameHooks.h"

namespace vx {

class CameraController final : public CameraControllerApi {
public:
    CameraController() { Instance = this; }

    /// The follow camera of the current scene.
    static inline Ref<CameraController> Instance;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    /// -1 after a jump with way -1, 0 after one with way +1.
    void SetMovedWay(int way) override;
    /// Orientation = base + (0, preset × 5, 0).
    void SetCamParam();
    /// The developer menu's "next angle": steps the saved preset.
    void SwitchAngle();
    /// Saved preset + 1, wrapping from 10 to 0; the next steps use it.
    void IncrementParam();

    float m_minPosition = 4.0f;
    Vec3 m_cameraOffset{0.0f};
    Vec3 m_cameraOffsetOnFinish{0.0f};
    Vec3 m_camRoration{0.0f};
    int m_camPos = 2;
    int m_movedWay = 0;
    bool m_lookAheadAtStart = false;

    bool m_introFlyOver = false;
    float m_introHoldSeconds = 0.8f;
    float m_introGlideSeconds = 1.5f;
    float m_introGlideSpeed = 30.0f;
    float m_introGlideMaxSeconds = 3.0f;
    float m_introBreakSeconds = 0.5f;
    float m_introPullBack = 4.0f;
    Vec3 m_introFinishShift{1.5f, 1.0f, 0.0f};

    /// Where the level intro stands.
    enum class Intro { None, Hold, Glide, Break };
    Intro IntroPhase() const { return m_intro; }
    /// Where the follow stands, unseen while the intro plays; the camera's position otherwise.
    Vec3 FollowPosition() const;

private:
    /// One step of the follow's position from `c` toward the pelvis at `p`.
    Vec3 FollowStep(const Vec3& c, const Vec3& p) const;
    /// The orientation the follow turns toward: the base, turned toward the side of the last jump.
    Vec3 GoalAngles() const;
    /// One step of the follow's turn toward the side of the last jump.
    void TurnStep(float step);
    /// Decides at scene start whether the intro plays, and places the camera for it.
    void StartIntro();
    /// Ends the intro at once: from here the camera blends onto the follow.
    void BreakIntro();
    /// Advances the intro by one step of `step` seconds and places the camera.
    void StepIntro(float step);

    Intro m_intro = Intro::None;
    /// Touches seen going down so far (the touch set's count), read every frame.
    std::uint64_t m_touchesSeen = 0;
    /// Seconds into the current intro phase.
    float m_introTime = 0.0f;
    /// Where the current intro phase moves the camera from.
    Vec3 m_introFrom{0.0f};
    /// The follow's own position while the intro plays.
    Vec3 m_follow{0.0f};
    /// The camera's speed in the intro's last step, m/s.
    Vec3 m_introVelocity{0.0f};
    /// Seconds this intro's glide takes (from the glide's fields and the length of the way back).
    float m_introGlide = 0.0f;
    /// Seconds of the blend after the intro was cut short.
    float m_introBreak = 0.0f;
    /// The scene whose start last decided about the intro (-1: none yet in this run of the game).
    static inline ProcessStatic<int> s_introScene{-1};
};

}  // namespace vx
