/*
 * Start copies the waypoints and picks the first segment. Each physics step then calls Advance,
 * which moves `Offset` by dt / MoveTime, changes the segment when it leaves the range 0 to 1, and
 * interpolates between `CurrentPoint` and `TargetPoint`. FixedUpdate passes the result to the body
 * only when Advance returns true. The four segment helpers set the two points, `Offset`,
 * `TargetPointNum` and the direction together, and the mode logic relies on these agreeing.
 */
#include "world/PlatformMoveBetweenPoints.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<PlatformMoveBetweenPoints>("PlatformMoveBetweenPoints")
                              .Field("m_movedRigidbogy", &PlatformMoveBetweenPoints::m_movedRigidbogy)
                              .Field("MovePoints", &PlatformMoveBetweenPoints::MovePoints)
                              .Field("LoopMode", &PlatformMoveBetweenPoints::LoopMode)
                              .Field("IsWorking", &PlatformMoveBetweenPoints::IsWorking)
                              .Field("MoveTime", &PlatformMoveBetweenPoints::MoveTime)
                              .Field("Triggers", &PlatformMoveBetweenPoints::Triggers)
                              .Field("StartPoint", &PlatformMoveBetweenPoints::StartPoint)
                              .Field("Offset", &PlatformMoveBetweenPoints::Offset)
                              .Field("TargetPointNum", &PlatformMoveBetweenPoints::TargetPointNum)
                              .Field("MoveForwardDirection", &PlatformMoveBetweenPoints::MoveForwardDirection)
                              .Done();
}  // namespace

// An early return leaves `m_valid` false, and Advance then refuses each step, so a half-filled
// list is never indexed.
void PlatformMoveBetweenPoints::Start() {
    MovePositions.clear();
    for (size_t i = 0; i < MovePoints.size(); ++i) {
        if (!MovePoints[i]) {
            Debug::LogError("PlatformMoveBetweenPoints on '" + gameObject().Path() + "': MovePoints item " +
                            std::to_string(i) + " is missing; the platform stays where it is");
            return;
        }
        MovePositions.push_back(MovePoints[i]->position());
    }
    int n = PointCount();
    // Travel needs a point after the start: with 4 points, StartPoint 2 is the last allowed and
    // heads for point 3.
    if (n < 2 || StartPoint < 0 || StartPoint > n - 2) {
        Debug::LogError(
            "PlatformMoveBetweenPoints on '" + gameObject().Path() + "': needs at least two MovePoints" +
            " and a StartPoint from 0 to their number - 2 (has " + std::to_string(n) +
            " points, StartPoint " + std::to_string(StartPoint) + "); the platform stays where it is");
        return;
    }
    // This is reported without returning, so the travel still runs and x, y, z are still updated;
    // only the body's move is skipped.
    if (!m_movedRigidbogy)
        Debug::LogError("PlatformMoveBetweenPoints on '" + gameObject().Path() +
                        "': m_movedRigidbogy names no body; nothing is moved");
    CurrentPoint = Point(StartPoint);
    TargetPointNum = StartPoint + 1;
    TargetPoint = Point(TargetPointNum);
    m_valid = true;
}

void PlatformMoveBetweenPoints::FixedUpdate() {
    if (!Advance(Time::fixedDeltaTime())) return;
    if (Rigidbody* body = m_movedRigidbogy.Get()) body->MovePosition(Vec3(x, y, z));
}

bool PlatformMoveBetweenPoints::Advance(float dt) {
    if (!m_valid) return false;
    const float d = dt / MoveTime;
    const int n = PointCount();

    // Read before the travel, so that an entered trigger already counts in this step.
    for (const Ref<ST_TriggerCheck>& trigger : Triggers)
        if (trigger && trigger->IsTriggerEnter) IsWorking = true;

    switch (LoopMode) {
        case Loop::None:
            // The travel runs on while the platform waits, unseen.
            Offset += d;
            // A 0.02 s step on a 5 s segment adds 0.004. The excess over 1 is dropped at a change
            // of segment, because NextPoint restarts at 0.
            if (Offset > 1) {
                if (TargetPointNum < n - 1) {
                    NextPoint();
                } else {
                    // With both ends on the last point, interpolation gives that same place while
                    // `Offset` goes on running from 0 to 1 again and again.
                    Offset = 0;
                    CurrentPoint = TargetPoint = Point(n - 1);
                }
            }
            break;
        case Loop::Circle:
        case Loop::Repeat:
            if (!IsWorking) return false;
            Offset += d;
            if (Offset > 1) {
                // After Circle's closing segment the target is 0, which is below n - 1, so
                // NextPoint leads on from point 0 to point 1.
                if (TargetPointNum < n - 1)
                    NextPoint();
                else if (LoopMode == Loop::Circle)
                    ToFirstPoint();
                else
                    FromFirstPoint();
            }
            break;
        case Loop::PingPong:
        case Loop::PingPongByStep: {
            const bool restAtPoints = LoopMode == Loop::PingPongByStep;
            // The direction is tested anew after the forward half. A turn at the far end clears
            // it, so in plain PingPong the backward half runs in the same step and `Offset` goes
            // from 1 to 1 - d.
            if (MoveForwardDirection && !PingPongForward(d, restAtPoints)) return false;
            if (!MoveForwardDirection && !PingPongBackward(d, restAtPoints)) return false;
            break;
        }
        default:
            break;  // an unknown mode stands still at its current place
    }

    // The other known modes have already returned when switched off; this stops None, whose travel
    // has advanced all the same.
    if (!IsWorking) return false;
    Vec3 p = math::Lerp(CurrentPoint, TargetPoint, Offset);
    x = p.x;
    y = p.y;
    z = p.z;
    return true;
}

bool PlatformMoveBetweenPoints::PingPongForward(float d, bool restAtPoints) {
    if (!IsWorking) return false;
    Offset += d;
    if (Offset > 1) {
        if (TargetPointNum < PointCount() - 1)
            NextPoint();
        else
            PreviousPoint();  // turn back at the far end
        // The next segment is already chosen, so switching on again starts the leg beyond this
        // point. Returning false skips the move, so the last position handed to the body is the
        // one from the step before the arrival.
        if (restAtPoints) {
            IsWorking = false;
            return false;
        }
    }
    return true;
}

// The segment keeps its ends in list order, so going back means `Offset` falls from 1 to 0, from
// `TargetPoint` towards `CurrentPoint`.
bool PlatformMoveBetweenPoints::PingPongBackward(float d, bool restAtPoints) {
    if (!IsWorking) return false;
    Offset -= d;
    if (Offset < 0) {
        if (TargetPointNum >= 1)
            PreviousPoint();
        else
            NextPoint();  // turn forward at the first point
        if (restAtPoints) {
            IsWorking = false;
            return false;
        }
    }
    return true;
}

// Both ends are read from the old `TargetPointNum`, which is why it is raised last. It must be
// below the number of points - 1 on entry, or the new end lies outside the list.
void PlatformMoveBetweenPoints::NextPoint() {
    Offset = 0;
    CurrentPoint = Point(TargetPointNum);
    TargetPoint = Point(TargetPointNum + 1);
    MoveForwardDirection = true;
    TargetPointNum += 1;
}

// Needs `TargetPointNum` of at least 1. With 3 points, turning at target 2 gives the segment from
// 1 to 2, walked backwards, and target 1; the next call gives the segment from 0 to 1 and target
// 0.
void PlatformMoveBetweenPoints::PreviousPoint() {
    Offset = 1;
    CurrentPoint = Point(TargetPointNum - 1);
    TargetPoint = Point(TargetPointNum);
    MoveForwardDirection = false;
    TargetPointNum -= 1;
}

// Sets up Circle's closing segment, from the last point straight to the first.
void PlatformMoveBetweenPoints::ToFirstPoint() {
    Offset = 0;
    CurrentPoint = Point(TargetPointNum);
    TargetPoint = Point(0);
    MoveForwardDirection = true;
    TargetPointNum = 0;
}

// Makes Repeat's jump: with `Offset` 0 on the segment from 0 to 1, Advance yields the first point
// in this very step.
void PlatformMoveBetweenPoints::FromFirstPoint() {
    Offset = 0;
    CurrentPoint = Point(0);
    TargetPoint = Point(1);
    MoveForwardDirection = true;
    TargetPointNum = 1;
}

}  // namespace vx
