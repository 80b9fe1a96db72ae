#pragma once
// Conversions between the engine's math types and Bullet's, used only inside the physics folder:
// GLM stays the engine's language, Bullet's types stay behind the physics boundary.

#include <btBulletDynamicsCommon.h>

#include "engine/MathUtil.h"

namespace vx::bt {

inline btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
/// Normalised, since Bullet's rotations drift from unit length over many steps.
inline Quat FromBt(const btQuaternion& q) {
    return glm::normalize(Quat(q.w(), q.x(), q.y(), q.z()));
}

}  // namespace vx::bt
