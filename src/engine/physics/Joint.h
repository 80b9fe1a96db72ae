#pragma once
// Joints tie a body to another body (or to the world) for ragdolls.
//
// A joint sits on an object with a `Rigidbody` and connects that body to `connectedBody` (null:
// to a fixed point of the world). `anchor` is the pivot in the joint object's local space. The
// joint's rest pose (where the pivot sits on the connected body and how the two are turned
// against each other at angle 0) comes either
//   - from where the two bodies are when the joint is created (the default), so build the
//     bodies in their rest pose, then enable the joints, or
//   - from `SetRestPose(connectedAnchor, connectedRotation)`: the pivot in the connected
//     object's local space (the world for no connected body) and the rotation of the joint's
//     object relative to it at rest. The joint then does not depend on the pose the bodies have
//     when it is created (an animated pose, a figure frozen mid-air).
// Joints are created at the next physics step once both bodies exist. The two connected bodies
// do not collide with each other unless `enableCollision` is set.
//
// Angles are in degrees. Changing a field after creation rebuilds the joint at the next step.

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"
#include "engine/physics/PhysicsInternals.h"

class btTypedConstraint;

namespace vx {

class Rigidbody;

class Joint : public Component {
public:
    ~Joint() override;

    Rigidbody* connectedBody() const { return m_connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    const Vec3& anchor() const { return m_anchor; }
    void SetAnchor(const Vec3& anchor);
    /// The twist axis (character joint) or hinge axis, in the joint object's local space.
    const Vec3& axis() const { return m_axis; }
    void SetAxis(const Vec3& axis);
    bool enableCollision() const { return m_enableCollision; }

    /// True (the default) while the rest pose is taken from the bodies when the joint is created.
    bool autoConfigureConnectedAnchor() const { return m_autoConfigure; }
    /// Fixes the rest pose (see above).
    void SetRestPose(const Vec3& connectedAnchor, const Quat& connectedRotation);
    const Vec3& connectedAnchor() const { return m_connectedAnchor; }
    const Quat& connectedRotation() const { return m_connectedRotation; }

    /// Solver iterations of this joint per physics step; 0 (the default) uses the world's
    /// (Physics::solverIterations). More iterations keep a joint closed when the bodies it
    /// joins are pulled apart hard.
    int solverIterations() const { return m_solverIterations; }
    void SetSolverIterations(int iterations);

    static bool RegisterType();

protected:
    Joint() = default;
    void MarkDirty() { m_dirty = true; }

private:
    friend struct PhysicsInternals;  // the physics folder's own classes

    Ref<Rigidbody> m_connectedBody;
    Vec3 m_anchor{0.0f};
    Vec3 m_axis{1, 0, 0};
    bool m_enableCollision = false;
    bool m_autoConfigure = true;
    Vec3 m_connectedAnchor{0.0f};
    Quat m_connectedRotation = math::Identity();
    int m_solverIterations = 0;
    bool m_dirty = true;
    btTypedConstraint* m_native = nullptr;
};

/// A ball joint with a twist range about `axis` and a swing cone: `swing1Limit` about
/// `swingAxis`, `swing2Limit` about the third axis (axis × swingAxis). The natural choice for
/// necks, hips and shoulders. Built on Bullet's cone-twist constraint.
class CharacterJoint final : public Joint {
public:
    CharacterJoint() = default;
    /// Local swing axis (made perpendicular to `axis`); default (0, 1, 0).
    const Vec3& swingAxis() const { return m_swingAxis; }
    void SetSwingAxis(const Vec3& swingAxis);
    /// Twist range about `axis`, degrees, low ≤ high, within [-180, 180] (default −20 … 70).
    float lowTwistLimit() const { return m_lowTwistLimit; }
    float highTwistLimit() const { return m_highTwistLimit; }
    void SetTwistLimits(float low, float high);
    /// Half-angles of the swing cone, degrees in [0, 180] (default 40 and 40).
    float swing1Limit() const { return m_swing1Limit; }
    float swing2Limit() const { return m_swing2Limit; }
    void SetSwingLimits(float swing1, float swing2);
    /// Limit softness in (0, 1] (default 0.9; 1 is hard).
    float softness() const { return m_softness; }
    void SetSoftness(float softness);
    static bool RegisterType();

private:
    friend struct PhysicsInternals;
    Vec3 m_swingAxis{0, 1, 0};
    float m_lowTwistLimit = -20.0f;
    float m_highTwistLimit = 70.0f;
    float m_swing1Limit = 40.0f;
    float m_swing2Limit = 40.0f;
    float m_softness = 0.9f;
};

/// A hinge about `axis` with an optional angle range (knees, elbows, spine).
class HingeJoint final : public Joint {
public:
    HingeJoint() = default;
    bool useLimits() const { return m_useLimits; }
    /// Degrees, min ≤ max, within [-180, 180]; the rest pose at creation is angle 0.
    float minAngle() const { return m_minAngle; }
    float maxAngle() const { return m_maxAngle; }
    void SetLimits(bool useLimits, float minAngle, float maxAngle);
    static bool RegisterType();

private:
    friend struct PhysicsInternals;
    bool m_useLimits = false;
    float m_minAngle = -90.0f;
    float m_maxAngle = 90.0f;
};

}  // namespace vx
