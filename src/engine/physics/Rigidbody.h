#pragma once
// A body simulated by the physics engine (Bullet). Its shape is the colliders on its object and
// on child objects that have no rigid body of their own (a compound shape); its centre of mass
// is the volume-weighted centre of those colliders.
//
// Game code drives a body in the usual ways:
//   - set `velocity` / `angularVelocity` (takes effect at once; frozen axes are masked out),
//   - `AddForce` / `AddTorque` (applied in the next physics step),
//   - `MovePosition` / `MoveRotation` on a kinematic body: the body travels there during the
//     next step with the velocity that implies, so bodies standing on it are carried by
//     friction and pushed by contact,
//   - or move its object's `Transform`: the body is teleported there before the next step and
//     keeps its velocity.
// After each step the body's pose is written to its object's transform (parents before
// children), so game code always sees the pose of the last step. `interpolation` is for drawing
// only: the renderer may blend between the last two step poses with `GetDrawPose`.
//
// The body exists in the simulation while the component is enabled on an active object; it is
// created at the next physics step after that and removed on disable or destroy. Properties set
// before then are kept and applied on creation. Units: kg, m, s, radians for angular values.
//
// Sleeping: a body whose speeds stay below its sleeping thresholds for `sleepDelay` seconds may
// fall asleep; the bodies it is jointed to or lies on together with it fall asleep together,
// only once every one of them is that slow. A push, a new velocity, a teleport or a touch by a
// moving body wakes it.

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"
#include "engine/physics/PhysicsInternals.h"

class btRigidBody;

namespace vx {

/// Bits that freeze a body's motion along world axes; combine with `|`.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

/// How a body meets other colliders. Every continuous mode turns on Bullet's swept-sphere CCD
/// for the body, so a fast small body does not pass through thin walls.
enum class CollisionDetectionMode : int {
    Discrete = 0,
    Continuous = 1,
    ContinuousDynamic = 2,
    ContinuousSpeculative = 3,
};

enum class RigidbodyInterpolation : int {
    None = 0,
    Interpolate = 1,
    Extrapolate = 2,  // drawn like Interpolate
};

enum class ForceMode : int {
    /// A continuous force in N over the step: velocity changes by force·dt/mass.
    Force = 0,
    /// Like Force, but ignoring mass: a continuous acceleration in m/s².
    Acceleration = 5,
    /// An instant impulse in N·s: velocity changes by impulse/mass at once (next step).
    Impulse = 1,
    /// An instant change of velocity in m/s, ignoring mass.
    VelocityChange = 2,
};

class Rigidbody final : public Component {
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    /// Mass in kg (default 1); values below 1e-7 are raised to it.
    float mass() const { return m_mass; }
    void SetMass(float mass);
    /// Linear drag per second (default 0): each step the velocity is scaled by max(0, 1 − drag·dt).
    float drag() const { return m_drag; }
    void SetDrag(float drag);
    /// Angular drag per second (default 0.05), applied the same way to the angular velocity.
    float angularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float angularDrag);
    bool useGravity() const { return m_useGravity; }
    void SetUseGravity(bool useGravity);
    /// A kinematic body is moved only by game code (MovePosition, its transform) and is not
    /// pushed by anything; it pushes and carries dynamic bodies.
    bool isKinematic() const { return m_isKinematic; }
    void SetIsKinematic(bool isKinematic);

    RigidbodyConstraints constraints() const { return m_constraints; }
    void SetConstraints(RigidbodyConstraints constraints);
    CollisionDetectionMode collisionDetectionMode() const { return m_collisionDetection; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);
    RigidbodyInterpolation interpolation() const { return m_interpolation; }
    void SetInterpolation(RigidbodyInterpolation interpolation);

    /// World-space linear velocity of the centre of mass, m/s.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& velocity);
    /// World-space angular velocity, rad/s.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& angularVelocity);

    /// The pose of the body's object after the last step (or as game code last set it).
    Vec3 position() const;
    Quat rotation() const;
    /// Teleports the body's object at once (velocity kept), like moving its transform.
    void SetPosition(const Vec3& position);
    void SetRotation(const Quat& rotation);

    /// Kinematic: travel to `position` during the next step. Dynamic: a teleport (velocity kept).
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    /// Adds a world-space force (see ForceMode) to be applied in the next physics step.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Adds a world-space torque (N·m for Force) in the same modes.
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;

    /// Speeds below which the body counts as at rest: m/s (default 0.8) and rad/s (default 1.0).
    void SetSleepThresholds(float linear, float angular);
    /// Seconds at rest before the body may fall asleep (default 2, at most 2).
    float sleepDelay() const { return m_sleepDelay; }
    void SetSleepDelay(float seconds);

    /// Resistance to rolling on a surface (default 0): a torque that slows round shapes, times
    /// the other surface's friction. Without it a capsule or sphere rolls on for a long time.
    float rollingFriction() const { return m_rollingFriction; }
    void SetRollingFriction(float friction);
    /// Resistance to spinning about the contact normal (default 0), like rolling friction.
    void SetSpinningFriction(float friction);

    /// Scales the inertia that the colliders give the body (default 1). Values above 1 make the
    /// body harder to spin: jointed chains of light bodies (ragdoll limbs) then hold together
    /// better when one of them is jerked, at the price of a slower swing.
    float inertiaScale() const { return m_inertiaScale; }
    void SetInertiaScale(float scale);

    /// Lets this body and `other` pass through each other (or collide again with false). Kept
    /// while both exist, also across scene loads and rebuilds.
    void IgnoreCollision(Rigidbody& other, bool ignore = true);
    bool IsIgnoringCollision(const Rigidbody& other) const;

    /// The pose to draw at `alpha` in [0, 1] between the previous and the last step (positions
    /// lerped, rotations nlerped). Without interpolation, the last step's pose.
    void GetDrawPose(float alpha, Vec3& position, Quat& rotation) const;
    /// The velocity (m/s) of the body's material at a world point, spin included; zero while the
    /// body is not in the simulation.
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;

    /// Registers the type and its fields for scene files (done once by the engine).
    static bool RegisterType();

private:
    friend struct PhysicsInternals;  // the physics folder's own classes
    friend btRigidBody* NativeBodyOf(const Rigidbody& rb);

    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    RigidbodyConstraints m_constraints = RigidbodyConstraints::None;
    CollisionDetectionMode m_collisionDetection = CollisionDetectionMode::Discrete;
    RigidbodyInterpolation m_interpolation = RigidbodyInterpolation::None;
    float m_sleepLinear = 0.8f;
    float m_sleepAngular = 1.0f;
    float m_sleepDelay = 2.0f;
    float m_rollingFriction = 0.0f;
    float m_spinningFriction = 0.0f;
    float m_inertiaScale = 1.0f;
    std::vector<Ref<Rigidbody>> m_ignored;  // bodies this one does not collide with
    bool m_ignoreDirty = false;

    // Requests kept until the next step (or until the body is created).
    Vec3 m_pendingVelocity{0.0f};
    Vec3 m_pendingAngularVelocity{0.0f};
    Vec3 m_force{0.0f};           // N, applied over the step
    Vec3 m_torque{0.0f};          // N·m, applied over the step
    Vec3 m_impulse{0.0f};         // N·s, at once
    Vec3 m_angularImpulse{0.0f};  // N·m·s, at once
    bool m_hasMovePosition = false, m_hasMoveRotation = false;
    Vec3 m_movePosition{0.0f};
    Quat m_moveRotation = math::Identity();
    bool m_propsDirty = true;  // mass, drag, gravity, constraints, CCD changed
    bool m_kindDirty = false;  // kinematic switched: the body is re-added

    // Filled by the physics module.
    btRigidBody* m_native = nullptr;
    Vec3 m_prevPosition{0.0f}, m_curPosition{0.0f};
    Quat m_prevRotation = math::Identity(), m_curRotation = math::Identity();
};

}  // namespace vx
