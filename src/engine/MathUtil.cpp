#include "engine/MathUtil.h"

#include <cmath>

namespace vx::math {

Quat FromEuler(const Vec3& degrees) {
    Quat qx = glm::angleAxis(degrees.x * c_deg2Rad, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(degrees.y * c_deg2Rad, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(degrees.z * c_deg2Rad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

float WrapDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

Vec3 ToEuler(const Quat& rotation) {
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    float r12 = m[2][1];
    float x, y, z;
    if (std::abs(r12) < 0.9999f) {
        x = std::asin(-glm::clamp(r12, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: Y and Z turn about the same axis; put it all in Y.
        x = r12 < 0 ? c_pi / 2 : -c_pi / 2;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {WrapDegrees(x * c_rad2Deg), WrapDegrees(y * c_rad2Deg), WrapDegrees(z * c_rad2Deg)};
}

Quat Nlerp(const Quat& a, const Quat& b, float t) {
    t = glm::clamp(t, 0.0f, 1.0f);
    Quat end = glm::dot(a, b) < 0 ? -b : b;
    Quat q(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t, a.y + (end.y - a.y) * t,
           a.z + (end.z - a.z) * t);
    return glm::normalize(q);
}

}  // namespace vx::math
