#include "engine/MathUtil.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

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
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row]. Worked in double: near a pitch
    // of 90 degrees the yaw and roll come from two small numbers, and float noise in them would
    // turn into whole degrees.
    glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(rotation)));
    double r12 = m[2][1];
    double cosX = std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]);
    double x, y, z;
    if (cosX > 1e-7) {
        x = std::atan2(-r12, cosX);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: Y and Z turn about the same axis; put it all in Y.
        x = r12 < 0 ? glm::pi<double>() / 2 : -glm::pi<double>() / 2;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto degrees = [](double radians) { return WrapDegrees(static_cast<float>(glm::degrees(radians))); };
    return {degrees(x), degrees(y), degrees(z)};
}

Quat Nlerp(const Quat& a, const Quat& b, float t) {
    t = glm::clamp(t, 0.0f, 1.0f);
    Quat end = glm::dot(a, b) < 0 ? -b : b;
    Quat q(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t, a.y + (end.y - a.y) * t,
           a.z + (end.z - a.z) * t);
    return glm::normalize(q);
}

}  // namespace vx::math
