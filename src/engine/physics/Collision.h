#pragma once
// What a contact callback is told about the other side of a touching pair.
//
// The engine gathers Bullet's manifolds after each physics step and reports each touching pair
// of colliders once per step: `OnCollisionEnter` on the first step they touch, `OnCollisionStay`
// on every later step while they still touch, `OnCollisionExit` on the first step they no longer
// do, or when either side is disabled or deactivated (delivered at the next step, or right after
// the callback batch that did it). A side that is destroyed sends no exit, as in the component
// model: the pair simply ends.
//
// A `Collision` and everything it points to are valid only during the callback; keep a
// `Ref` to an object or component if you need it later.

#include <vector>

#include "engine/MathUtil.h"

namespace vx {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// One point of contact between two colliders, in world space.
struct ContactPoint {
    Vec3 point{0.0f};
    /// Points from the other collider towards the receiving one (the way the receiver is pushed).
    Vec3 normal{0.0f};
    /// Negative when the shapes overlap, in metres.
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    /// The collider that was touched (the other side).
    Collider* collider = nullptr;
    /// The other side's object: the object of its rigid body if it has one, else the object of
    /// its collider (as in the component model; use `collider->gameObject()` for the latter).
    GameObject* gameObject = nullptr;
    /// The other side's rigid body, or null if the other collider is static.
    Rigidbody* rigidbody = nullptr;
    /// `gameObject`'s transform.
    Transform* transform = nullptr;
    /// Contact points of this step (empty in an exit).
    std::vector<ContactPoint> contacts;
    /// Velocity of the other side relative to the receiver at the contact, in m/s.
    Vec3 relativeVelocity{0.0f};
    /// Total impulse the solver applied at the contacts this step, in N·s (along the normals).
    Vec3 impulse{0.0f};
};

}  // namespace vx
