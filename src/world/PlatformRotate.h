#pragma once
// A heavy platform spun by a steady torque about one axis of this component's object, with the
// body pinned in place and free to turn only about that axis. With the axis `none` no torque is
// applied: the body is a heavy, damped platform that turns only when something pushes it.
//
// Until `IsWorking` is set (from the start, or by `Trigger` once something has entered it) the
// platform is left alone.

#include "engine/Component.h"
#include "engine/Ref.h"
#include "world/ST_TriggerCheck.h"

namespace vx {

class Rigidbody;

enum class directionRotation {
    none = 0,
    fwdX = 1,  ///< about the object's right direction
    fwdY = 2,  ///< about its up direction
    fwdZ = 3,  ///< about its forward direction
};

class PlatformRotate : public Component {
public:
    /// Makes the body heavy (1000 kg) and damped (drag 1, angular drag 10), pins its position and
    /// leaves free only the rotation about the chosen axis.
    void Start() override;
    /// Applies the torque `m_force` x 1000 N·m about the axis, over the step.
    void FixedUpdate() override;

    Ref<Rigidbody> m_target;
    Ref<ST_TriggerCheck> Trigger;
    directionRotation setDirectionRotation = directionRotation::none;
    /// Torque strength, in thousands of N·m.
    float m_force = 10.0f;
    /// The torque is applied only while set.
    bool IsWorking = true;
};

}  // namespace vx
