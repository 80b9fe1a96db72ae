#pragma once
// The safety net under a course. Courses are built so the figure cannot leave them (a wall
// behind the start, floors or catch surfaces under gaps, an end wall past the finish); for
// whatever a course misses, a figure whose pelvis drops below `m_fallHeight` during play is put
// back, still a loose ragdoll and at rest, `m_standLift` metres above the last place it stood.
// The level run goes on: jumps, play time and the restart count are not touched, and the follow
// camera glides after the figure as after any move.
//
// "The last place it stood" is where a ray straight down from the pelvis met a static, non-"NoJump"
// collider while the figure was grounded: moving platforms and trampolines are never remembered,
// so a figure is not put back in the air above a platform that has moved on. A place is kept only
// where firm ground also holds 0.45 m to either side along the course; a place at a ledge's edge
// moves back that far onto the ground that holds, so that a figure put back does not slip off the
// same edge again. Before the first such place it is the start pose holder's position.
//
// A figure cannot swipe off a "NoJump" surface. One that comes to rest lying on one (the top of a
// red block: not grounded, the pelvis slower than `c_restSpeed`, "NoJump" straight below it) for
// `m_stuckSeconds` is put back the same way, so that the level never waits for a swipe that
// cannot come. Scene fields: "m_fallHeight" (-3, world Y), "m_standLift" (0.6 m),
// "m_stuckSeconds" (2.5 s). Main thread only.

#include "engine/Component.h"
#include "engine/MathUtil.h"

namespace vx {

class CourseSafetyNet : public Component {
public:
    void FixedUpdate() override;

    /// World height below which the figure's pelvis counts as fallen off the course.
    float m_fallHeight = -3.0f;
    /// Height above the remembered standing place at which the pelvis is put back, m.
    float m_standLift = 0.6f;
    /// Seconds a figure lies still on a "NoJump" surface before it is put back.
    float m_stuckSeconds = 2.5f;
    /// Pelvis speed below which the figure counts as lying still, m/s.
    static constexpr float c_restSpeed = 0.3f;

    /// Times the figure has been put back in this scene.
    int catches() const { return m_catches; }

private:
    void Remember(const Vec3& pelvis);
    void PutBack(const Vec3& pelvis, const char* why);
    /// The first surface straight below `from` that is not the figure's own, within `length`.
    GameObject* Below(const Vec3& from, float length, Vec3* at = nullptr) const;
    /// Whether firm ground holds at `place` (not lower than it by more than a few centimetres).
    bool Holds(const Vec3& place) const;

    Vec3 m_lastStand{0.0f};
    bool m_hasStand = false;
    Vec3 m_probedAt{0.0f};  // where the pelvis was when the ground below it was last probed
    bool m_hasProbed = false;
    int m_catches = 0;
    float m_stuckFor = 0;
};

}  // namespace vx
