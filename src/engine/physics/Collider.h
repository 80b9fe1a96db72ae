#pragma once
// Shapes that take part in the physics simulation.
//
// A collider belongs to the nearest rigid body at or above its object (a collider on a child
// object without a body of its own is part of its ancestor's compound shape); a collider with no
// body anywhere above it is static: it never moves by itself, but follows its transform when
// game code moves it.
//
// A trigger (`isTrigger`) pushes nothing: it reports `OnTriggerEnter/Stay/Exit(Collider& other)`
// to both sides while it overlaps another collider, provided at least one of the two has a rigid
// body (kinematic counts). Solid pairs report `OnCollisionEnter/Stay/Exit(const Collision&)`
// when at least one side is a dynamic (non-kinematic) body. Callbacks go to the enabled
// components of the collider's object and, if different, of its body's object.
//
// Friction and bounciness combine as the average of the two colliders. A body takes its
// material from its first collider (in the order its colliders are found: its own object first,
// then children depth-first).
//
// Sizes are in metres in the object's local space and are scaled by the object's lossy scale
// when the shape is built. Changing a field through its setter rebuilds the shape at the next
// step; changing a scale afterwards is not followed.

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/physics/PhysicsInternals.h"

class btCollisionShape;

namespace vx {

class Rigidbody;

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
public:
    ~Collider() override;

    ColliderShape shape() const { return m_shape; }

    bool isTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool isTrigger);
    /// Friction coefficient (default 0.6).
    float friction() const { return m_friction; }
    void SetFriction(float friction);
    /// Restitution in [0, 1] (default 0).
    float bounciness() const { return m_bounciness; }
    void SetBounciness(float bounciness);
    /// Centre of the shape in the object's local space.
    const Vec3& center() const { return m_center; }
    void SetCenter(const Vec3& center);

    /// The nearest enabled rigid body at or above this object on an active object, or null
    /// for a static collider.
    Rigidbody* attachedRigidbody() const;

    static bool RegisterType();

protected:
    explicit Collider(ColliderShape shape) : m_shape(shape) {}
    void MarkDirty() { m_shapeDirty = true; }

private:
    friend struct PhysicsInternals;  // the physics folder's own classes

    ColliderShape m_shape;
    bool m_isTrigger = false;
    float m_friction = 0.6f;
    float m_bounciness = 0.0f;
    Vec3 m_center{0.0f};
    bool m_shapeDirty = true;
};

/// A box of `size` (full extents, default 1 × 1 × 1) around `center`.
class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    const Vec3& size() const { return m_size; }
    void SetSize(const Vec3& size);
    static bool RegisterType();

private:
    Vec3 m_size{1.0f};
};

/// A sphere of `radius` (default 0.5) around `center`.
class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    float radius() const { return m_radius; }
    void SetRadius(float radius);
    static bool RegisterType();

private:
    float m_radius = 0.5f;
};

/// A capsule of `radius` (default 0.5) and total `height` including both caps (default 2; a
/// height below twice the radius gives a sphere) along the local axis `direction`
/// (0 = X, 1 = Y, 2 = Z; default 1).
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    float radius() const { return m_radius; }
    void SetRadius(float radius);
    float height() const { return m_height; }
    void SetHeight(float height);
    int direction() const { return m_direction; }
    void SetDirection(int direction);
    static bool RegisterType();

private:
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

}  // namespace vx
