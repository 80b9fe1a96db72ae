#pragma once
// The physics module's records of the world's physics components and the Bullet objects built
// for them. Private to the physics folder: the scene keeps them, the body builder fills them,
// the sync and the contact events read them.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/MathUtil.h"

namespace vx {

class Collider;
class GameObject;
class Joint;
class Rigidbody;
struct BodyEntry;

/// A transform version that no transform has: the pose is yet to be compared.
inline constexpr uint64_t c_noVersion = ~uint64_t{0};

/// Which record a Bullet collision object's user pointer refers to.
enum class NativeKind : int { None = 0, Body = 1, Collider = 2 };
/// The second user index of a Bullet object that belongs to a body (the body's own, or a trigger
/// riding on it); 0 on a static collider's. An object keeps its owner for its whole life.
inline constexpr int c_ownedByBody = 1;

struct ColliderEntry {
    Collider* collider = nullptr;
    uint64_t id = 0;
    BodyEntry* body = nullptr;       // null: static
    std::vector<GameObject*> chain;  // the collider's object and its ancestors
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;             // own object: static colliders and all triggers
    int childIndex = -1;                                   // in the body's compound shape
    btTransform localInBody = btTransform::getIdentity();  // triggers on a body: pose in its frame
    Vec3 placedPosition{0.0f};  // static: the object pose the collider was placed at
    Quat placedRotation = math::Identity();
    uint64_t placedVersion = c_noVersion;  // static: the transform's worldVersion() then
    float volume = 0;
    float minHalfExtent = 0;
    bool built = false;
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    uint64_t id = 0;
    std::vector<GameObject*> chain;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;  // when the shape is not a single own collider
    std::vector<ColliderEntry*> solids, triggers;
    Vec3 com{0.0f};                           // centre of mass in the object's rotated frame, metres
    btVector3 unitInertia{0.1f, 0.1f, 0.1f};  // local inertia of the shape for mass 1
    // A compound whose inertia tensor is not diagonal in the object's axes turns in Bullet in its
    // principal axes: the Bullet body's basis is the object's times `principal`.
    bool principalAxes = false;
    btMatrix3x3 principal = btMatrix3x3::getIdentity();
    float minHalfExtent = 0.5f;
    Vec3 writtenPosition{0.0f};  // the object pose after the last write-back or build
    Quat writtenRotation = math::Identity();
    uint64_t writtenVersion = c_noVersion;  // the transform's worldVersion() then
    btTransform preStep = btTransform::getIdentity();
    // The last write-back: Bullet's pose it was worked out from, and the transform's version
    // after it (c_noVersion: none to go by, as after a rebuild or with frozen axes). A body whose
    // pose and transform are both still the same (at rest, asleep) would only be written the
    // same values again, and is passed by.
    btTransform backPose = btTransform::getIdentity();
    uint64_t backVersion = c_noVersion;
    bool backPlain = false;  // written without frozen axes
    bool inWorld = false;
    bool needsRebuild = true;
    bool kinematic = false;
};

struct JointEntry {
    Joint* joint = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyEntry* a = nullptr;
    BodyEntry* b = nullptr;
    bool inWorld = false;
    bool warned = false;
};

/// The body record a Bullet collision object belongs to (a body's own or a trigger riding on
/// it), or null for a static collider.
inline const BodyEntry* OwnerOf(const btCollisionObject* o) {
    switch (static_cast<NativeKind>(o->getUserIndex())) {
        case NativeKind::Body:
            return static_cast<const BodyEntry*>(o->getUserPointer());
        case NativeKind::Collider:
            return static_cast<const ColliderEntry*>(o->getUserPointer())->body;
        default:
            return nullptr;
    }
}

/// The Bullet body of a body component while it is in the simulation, else null (for the
/// physics folder and white-box tests; game code asks the component).
btRigidBody* NativeBodyOf(const Rigidbody& rb);

}  // namespace vx
