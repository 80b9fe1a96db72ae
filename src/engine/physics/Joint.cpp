/*
 * Registers the fields of the joint types with the registry during static initialisation, and
 * implements their setters. No Bullet constraint is touched here: each setter stores its values
 * and then calls MarkDirty, and a new setter has to do the same for its change to be noticed.
 */
#include "engine/physics/Joint.h"

#include <algorithm>

#include "engine/Registry.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

namespace {
// Joint comes first in the chain because the other two name it in Base<Joint>().
const bool s_registered =
    Joint::RegisterType() && CharacterJoint::RegisterType() && HingeJoint::RegisterType();
}

bool Joint::RegisterType() {
    // The registered name is independent of the member's: m_autoConfigure is known as
    // "autoConfigureConnectedAnchor". Renaming a member leaves the registered name alone.
    return Registry::Type<Joint>("Joint")
        .Field("connectedBody", &Joint::m_connectedBody)
        .Field("anchor", &Joint::m_anchor)
        .Field("axis", &Joint::m_axis)
        .Field("enableCollision", &Joint::m_enableCollision)
        .Field("autoConfigureConnectedAnchor", &Joint::m_autoConfigure)
        .Field("connectedAnchor", &Joint::m_connectedAnchor)
        .Field("connectedRotation", &Joint::m_connectedRotation)
        .Field("solverIterations", &Joint::m_solverIterations)
        .Done();
}

bool CharacterJoint::RegisterType() {
    return Registry::Type<CharacterJoint>("CharacterJoint")
        .Field("swingAxis", &CharacterJoint::m_swingAxis)
        .Field("lowTwistLimit", &CharacterJoint::m_lowTwistLimit)
        .Field("highTwistLimit", &CharacterJoint::m_highTwistLimit)
        .Field("swing1Limit", &CharacterJoint::m_swing1Limit)
        .Field("swing2Limit", &CharacterJoint::m_swing2Limit)
        .Field("softness", &CharacterJoint::m_softness)
        .Base<Joint>()
        .Done();
}

bool HingeJoint::RegisterType() {
    return Registry::Type<HingeJoint>("HingeJoint")
        .Field("useLimits", &HingeJoint::m_useLimits)
        .Field("minAngle", &HingeJoint::m_minAngle)
        .Field("maxAngle", &HingeJoint::m_maxAngle)
        .Base<Joint>()
        .Done();
}

Joint::~Joint() = default;

void Joint::SetConnectedBody(Rigidbody* body) {
    m_connectedBody = body;
    MarkDirty();
}
void Joint::SetAnchor(const Vec3& anchor) {
    m_anchor = anchor;
    MarkDirty();
}
void Joint::SetAxis(const Vec3& axis) {
    m_axis = axis;
    MarkDirty();
}
// Giving an explicit pose also switches the automatic one off; the flag, anchor and rotation
// change together under one mark. The rotation is normalised, so callers may pass a quaternion of
// any non-zero length: w = 2 with x, y, z = 0 is stored as w = 1.
void Joint::SetRestPose(const Vec3& connectedAnchor, const Quat& connectedRotation) {
    m_autoConfigure = false;
    m_connectedAnchor = connectedAnchor;
    m_connectedRotation = glm::normalize(connectedRotation);
    MarkDirty();
}
void Joint::SetSolverIterations(int iterations) {
    // Negative counts become 0: -3 is stored as 0, while 4 stays 4.
    m_solverIterations = std::max(0, iterations);
    MarkDirty();
}

void CharacterJoint::SetSwingAxis(const Vec3& swingAxis) {
    m_swingAxis = swingAxis;
    MarkDirty();
}
void CharacterJoint::SetTwistLimits(float low, float high) {
    m_lowTwistLimit = low;
    m_highTwistLimit = high;
    MarkDirty();
}
void CharacterJoint::SetSwingLimits(float swing1, float swing2) {
    m_swing1Limit = swing1;
    m_swing2Limit = swing2;
    MarkDirty();
}
void CharacterJoint::SetSoftness(float softness) {
    m_softness = softness;
    MarkDirty();
}

// The angles are stored even when useLimits is false, so a call that only switches the limits off
// must still pass the angles to be kept: SetLimits(false, 0, 0) overwrites an earlier range.
void HingeJoint::SetLimits(bool useLimits, float minAngle, float maxAngle) {
    m_useLimits = useLimits;
    m_minAngle = minAngle;
    m_maxAngle = maxAngle;
    MarkDirty();
}

}  // namespace vx
