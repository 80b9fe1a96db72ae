/*
 * Holds a body's settings and gathers requests until the physics module takes them. Setters such
 * as SetMass store a value and raise a dirty flag, while forces and moves wait in fields that
 * PhysicsSync::ApplyRequests hands to Bullet and clears. Velocities go straight to the Bullet body
 * while m_native points at one, and the pending pair stands in when there is none. IgnoreCollision
 * keeps matching lists on both bodies, and GetDrawPose blends the last two poses recorded by
 * PhysicsSync.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/PhysicsEntries.h"

namespace vx {

using bt::FromBt;
using bt::ToBt;

// Scene files may write `interpolate` as true/false or as the mode number.
template <>
struct FieldCodec<RigidbodyInterpolation> {
    // A boolean is checked first and can give only Interpolate or None, so extrapolation needs the
    // number 2. Values such as 3, -1 or 1.0 end in the FieldError.
    static void Read(RigidbodyInterpolation& out, const Json& v, LoadContext&) {
        if (v.is_boolean()) {
            out = v.get<bool>() ? RigidbodyInterpolation::Interpolate : RigidbodyInterpolation::None;
        } else if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 2) {
            out = static_cast<RigidbodyInterpolation>(v.get<int>());
        } else {
            throw FieldError("expected true, false or 0 (none), 1 (interpolate), 2 (extrapolate)");
        }
    }
};

namespace {

// Its initialiser runs RegisterType during static initialisation, so the type is registered
// without a call from elsewhere.
const bool s_registered = Rigidbody::RegisterType();

}  // namespace

bool Rigidbody::RegisterType() {
    return Registry::Type<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::m_mass)
        .Field("drag", &Rigidbody::m_drag)
        .Field("angularDrag", &Rigidbody::m_angularDrag)
        .Field("useGravity", &Rigidbody::m_useGravity)
        .Field("isKinematic", &Rigidbody::m_isKinematic)
        .Field("constraints", &Rigidbody::m_constraints)
        .Field("collisionDetection", &Rigidbody::m_collisionDetection)
        .Field("interpolate", &Rigidbody::m_interpolation)
        .Field("sleepLinearThreshold", &Rigidbody::m_sleepLinear)
        .Field("sleepAngularThreshold", &Rigidbody::m_sleepAngular)
        .Field("sleepDelay", &Rigidbody::m_sleepDelay)
        .Field("rollingFriction", &Rigidbody::m_rollingFriction)
        .Field("spinningFriction", &Rigidbody::m_spinningFriction)
        .Field("inertiaScale", &Rigidbody::m_inertiaScale)
        .Done();
}

Rigidbody::~Rigidbody() = default;

void Rigidbody::SetMass(float mass) {
    m_mass = mass;
    m_propsDirty = true;
}
void Rigidbody::SetDrag(float drag) {
    m_drag = drag;
    m_propsDirty = true;
}
void Rigidbody::SetAngularDrag(float angularDrag) {
    m_angularDrag = angularDrag;
    m_propsDirty = true;
}
void Rigidbody::SetUseGravity(bool useGravity) {
    m_useGravity = useGravity;
    m_propsDirty = true;
}
// Raises m_kindDirty, not m_propsDirty: PhysicsSync::Sync then rebuilds the whole body, where the
// other flag only leads to ApplyProps on the existing one. An equal value returns early to spare
// that rebuild.
void Rigidbody::SetIsKinematic(bool isKinematic) {
    if (isKinematic == m_isKinematic) return;
    m_isKinematic = isKinematic;
    m_kindDirty = true;
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    m_collisionDetection = mode;
    m_propsDirty = true;
}
void Rigidbody::SetInterpolation(RigidbodyInterpolation interpolation) {
    m_interpolation = interpolation;
}

namespace {
// Zeroes the frozen axes and leaves the rest: (3, 4, 5) with FreezePositionY gives (3, 0, 5).
Vec3 MaskLinear(Vec3 v, RigidbodyConstraints c) {
    if (HasFlag(c, RigidbodyConstraints::FreezePositionX)) v.x = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionY)) v.y = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionZ)) v.z = 0;
    return v;
}
Vec3 MaskAngular(Vec3 v, RigidbodyConstraints c) {
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationX)) v.x = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationY)) v.y = 0;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationZ)) v.z = 0;
    return v;
}
}  // namespace

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    m_constraints = constraints;
    m_propsDirty = true;
    // Frozen axes stop at once, as if the constraint had always been there.
    // That alone wakes no body that has stopped: a figure frozen at rest stays asleep.
    if (m_native) {
        const Vec3 v = MaskLinear(velocity(), m_constraints);
        const Vec3 w = MaskAngular(angularVelocity(), m_constraints);
        m_pendingVelocity = v;
        m_pendingAngularVelocity = w;
        if (m_isKinematic) return;
        m_native->setLinearVelocity(ToBt(v));
        m_native->setAngularVelocity(ToBt(w));
        if (glm::dot(v, v) > 0 || glm::dot(w, w) > 0) m_native->activate(true);
    }
}
Vec3 Rigidbody::velocity() const {
    return m_native ? FromBt(m_native->getLinearVelocity()) : m_pendingVelocity;
}

// On a kinematic body only the pending value changes, and velocity() goes on returning Bullet's
// while m_native is set.
void Rigidbody::SetVelocity(const Vec3& velocity) {
    Vec3 v = MaskLinear(velocity, m_constraints);
    m_pendingVelocity = v;
    if (m_native && !m_isKinematic) {
        m_native->setLinearVelocity(ToBt(v));
        // Even a velocity of zero wakes the body: it moves on from what was set, and a sleeping
        // body left asleep would not move at all.
        m_native->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    return m_native ? FromBt(m_native->getAngularVelocity()) : m_pendingAngularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vec3& angularVelocity) {
    Vec3 w = MaskAngular(angularVelocity, m_constraints);
    m_pendingAngularVelocity = w;
    if (m_native && !m_isKinematic) {
        m_native->setAngularVelocity(ToBt(w));
        m_native->activate(true);
    }
}

Vec3 Rigidbody::position() const {
    return transform().position();
}
Quat Rigidbody::rotation() const {
    return transform().rotation();
}
// Moves only the transform; the next Sync sees the changed version and teleports the body,
// velocity kept.
void Rigidbody::SetPosition(const Vec3& position) {
    transform().SetPosition(position);
}
void Rigidbody::SetRotation(const Quat& rotation) {
    transform().SetRotation(rotation);
}

// Only the last target before the step counts. A kinematic body travels there during the step and
// so has a velocity, where SetPosition makes it jump.
void Rigidbody::MovePosition(const Vec3& position) {
    m_hasMovePosition = true;
    m_movePosition = position;
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    m_hasMoveRotation = true;
    m_moveRotation = glm::normalize(rotation);
}

// Reduces the four modes to two sums. Bullet divides both by the mass, so the modes that ignore
// mass multiply by it first: an acceleration of 3 at mass 2 adds a force of 6, which comes out as
// 3 again. The mass used is the one at the time of the call.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            m_force += force;
            break;
        case ForceMode::Acceleration:
            m_force += force * m_mass;
            break;
        case ForceMode::Impulse:
            m_impulse += force;
            break;
        case ForceMode::VelocityChange:
            m_impulse += force * m_mass;
            break;
    }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    // Acceleration and VelocityChange ignore the inertia only approximately: they scale by mass.
    switch (mode) {
        case ForceMode::Force:
            m_torque += torque;
            break;
        case ForceMode::Acceleration:
            // With mass 2 and an inertia of 0.8, an asked 3 gives 6 / 0.8 = 7.5; it comes out
            // exactly only where inertia equals mass.
            m_torque += torque * m_mass;
            break;
        case ForceMode::Impulse:
            m_angularImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            m_angularImpulse += torque * m_mass;
            break;
    }
}

void Rigidbody::SetSleepThresholds(float linear, float angular) {
    m_sleepLinear = linear;
    m_sleepAngular = angular;
    m_propsDirty = true;
}
// Raises no flag, as ApplySleepDelays reads the delay afresh each time.
void Rigidbody::SetSleepDelay(float seconds) {
    m_sleepDelay = seconds;
}
void Rigidbody::SetRollingFriction(float friction) {
    m_rollingFriction = friction;
    m_propsDirty = true;
}
void Rigidbody::SetSpinningFriction(float friction) {
    m_spinningFriction = friction;
    m_propsDirty = true;
}
void Rigidbody::SetInertiaScale(float scale) {
    m_inertiaScale = scale;
    m_propsDirty = true;
}

// Both lists are kept alike, since PhysicsSync sets the ignore from each side. Erasing before
// adding keeps a repeated call from doubling the entry and drops partners that are gone; with
// ignore false the erasing is all that is needed.
void Rigidbody::IgnoreCollision(Rigidbody& other, bool ignore) {
    if (&other == this) return;
    for (Rigidbody* side : {this, &other}) {
        Rigidbody* partner = side == this ? &other : this;
        std::erase_if(side->m_ignored,
                      [partner](const Ref<Rigidbody>& r) { return !r || r.Get() == partner; });
        if (ignore) side->m_ignored.emplace_back(partner);
        side->m_ignoreDirty = true;
    }
}

bool Rigidbody::IsIgnoringCollision(const Rigidbody& other) const {
    for (const Ref<Rigidbody>& r : m_ignored)
        if (r.Get() == &other) return true;
    return false;
}

bool Rigidbody::IsSleeping() const {
    if (!m_native) return false;
    // A body that ApplySleepDelays marked WANTS_DEACTIVATION still counts as awake until its
    // island sleeps.
    return m_native->getActivationState() == ISLAND_SLEEPING;
}

btRigidBody* NativeBodyOf(const Rigidbody& rb) {
    return rb.m_native;
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
    if (!m_native) return Vec3(0.0f);
    // Bullet takes the point relative to the centre of mass and adds spin cross offset to the
    // linear velocity: a body turning in place at 2 about z moves a point 3 along x at 6 along y.
    return FromBt(m_native->getVelocityInLocalPoint(ToBt(worldPoint) - m_native->getCenterOfMassPosition()));
}

void Rigidbody::GetDrawPose(float alpha, Vec3& position, Quat& rotation) const {
    if (m_interpolation == RigidbodyInterpolation::None || !m_native) {
        position = transform().position();
        rotation = transform().rotation();
        return;
    }
    position = math::Lerp(m_prevPosition, m_curPosition, alpha);
    rotation = math::Nlerp(m_prevRotation, m_curRotation, alpha);
}

}  // namespace vx
