#pragma once
// A platform that travels along a list of waypoints, one segment of `MoveTime` seconds between
// neighbouring points, moved by the physics engine's move-to-position so that it carries and
// pushes what stands on it. What happens at the ends of the list is the loop mode:
//
//   None            run to the last point once and stay there. The travel time runs on while the
//                   platform waits for a trigger, so a late trigger makes it jump to where the
//                   travel has got to by then.
//   PingPong        back and forth; it turns at the far end in the same step, and spends the
//                   turning step at the first point.
//   Circle          after the last point a closing segment back to the first, and round again.
//   Repeat          after the last point it jumps back to the first in one step and starts again.
//   PingPongByStep  as PingPong, but it rests at every point it reaches until a trigger switches
//                   it on again; with triggers that have been entered, that is one step per point.
//
// A platform with `IsWorking` false waits until one of its `Triggers` has been entered.
// The waypoint markers are read once when the scene starts; moving them later changes nothing.

#include <vector>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "world/ST_TriggerCheck.h"

namespace vx {

class Rigidbody;

enum class Loop {
    None = 0,
    PingPong = 1,
    Circle = 2,
    Repeat = 3,
    PingPongByStep = 4,
};

class PlatformMoveBetweenPoints : public Component {
public:
    void Start() override;
    void FixedUpdate() override;

    /// The body that is moved (the spelling is the level files' field name).
    Ref<Rigidbody> m_movedRigidbogy;
    /// The waypoints in travel order; at least two.
    std::vector<Ref<Transform>> MovePoints;
    Loop LoopMode = Loop::None;
    /// The platform moves only while set.
    bool IsWorking = true;
    /// Seconds per segment between two neighbouring points.
    float MoveTime = 5.0f;
    /// Any of these, once entered, switches the platform on.
    std::vector<Ref<ST_TriggerCheck>> Triggers;
    /// Index of the point where travel begins; at most the number of points - 2.
    int StartPoint = 0;
    /// Progress along the current segment: 0 at `CurrentPoint`, 1 at `TargetPoint`.
    float Offset = 0.0f;

    /// World positions of the waypoints, taken when the scene starts.
    std::vector<Vec3> MovePositions;
    Vec3 TargetPoint{0.0f};
    Vec3 CurrentPoint{0.0f};
    /// The last computed position.
    float x = 0, y = 0, z = 0;
    /// The waypoint being approached: the segment's end moving forward, its start moving back.
    int TargetPointNum = 1;
    bool MoveForwardDirection = true;

    /// One physics step of travel of `dt` seconds. True if the platform is to be moved to
    /// (x, y, z) in this step.
    bool Advance(float dt);

private:
    void NextPoint();
    void PreviousPoint();
    void ToFirstPoint();
    void FromFirstPoint();
    /// The forward half of a ping-pong step; false if the step ends here without a move.
    bool PingPongForward(float d, bool restAtPoints);
    /// The backward half; false if the step ends without a move.
    bool PingPongBackward(float d, bool restAtPoints);
    const Vec3& Point(int index) const { return MovePositions[static_cast<size_t>(index)]; }
    int PointCount() const { return static_cast<int>(MovePositions.size()); }

    bool m_valid = false;
};

}  // namespace vx
