/*
 * Start prepares the target body, and each physics step then adds a torque about the matching axis
 * of this object. Both read `setDirectionRotation`, so the axis left free and the axis driven
 * agree as long as it keeps its starting value: the constraints are set once, while the torque
 * follows a later change.
 */
#include "world/PlatformRotate.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<PlatformRotate>("PlatformRotate")
                              .Field("m_target", &PlatformRotate::m_target)
                              .Field("Trigger", &PlatformRotate::Trigger)
                              .Field("setDirectionRotation", &PlatformRotate::setDirectionRotation)
                              .Field("m_force", &PlatformRotate::m_force)
                              .Field("IsWorking", &PlatformRotate::IsWorking)
                              .Done();
}  // namespace

void PlatformRotate::Start() {
    Rigidbody* body = m_target.Get();
    if (!body) {
        Debug::LogError("PlatformRotate on '" + gameObject().Path() +
                        "': m_target names no body; nothing is turned");
        return;
    }
    // Set whatever `IsWorking` says, so a platform still waiting for its trigger is already heavy
    // and pinned.
    body->SetMass(1000.0f);
    body->SetDrag(1.0f);
    body->SetAngularDrag(10.0f);
    // The position is pinned in every case; the switch then joins in the two rotations to lock,
    // leaving the chosen one free.
    RigidbodyConstraints constraints = RigidbodyConstraints::FreezePosition;
    switch (setDirectionRotation) {
        case directionRotation::fwdX:
            constraints =
                constraints | RigidbodyConstraints::FreezeRotationY | RigidbodyConstraints::FreezeRotationZ;
            break;
        case directionRotation::fwdY:
            constraints =
                constraints | RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
            break;
        case directionRotation::fwdZ:
            constraints =
                constraints | RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationY;
            break;
        default:
            break;  // free to turn about every axis
    }
    body->SetConstraints(constraints);
}

void PlatformRotate::FixedUpdate() {
    // While the trigger's flag stays set, clearing `IsWorking` alone does not stop the platform,
    // because the next step sets it again here.
    if (Trigger && Trigger->IsTriggerEnter) IsWorking = true;
    if (!IsWorking) return;
    Rigidbody* body = m_target.Get();
    if (!body) return;
    Vec3 axis(0.0f);
    // The axis is read anew each step, so the torque follows this object when it is turned.
    switch (setDirectionRotation) {
        case directionRotation::fwdX:
            axis = transform().right();
            break;
        case directionRotation::fwdY:
            axis = transform().up();
            break;
        case directionRotation::fwdZ:
            axis = transform().forward();
            break;
        default:
            return;  // no axis, no torque
    }
    // The default `m_force` of 10 gives 10000 N·m. The angular drag set in Start works against the
    // spin, so a steady torque does not speed it up without end.
    body->AddTorque(axis * m_force * 1000.0f, ForceMode::Force);
}

}  // namespace vx
