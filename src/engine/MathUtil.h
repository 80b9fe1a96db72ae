#pragma once
// Vector and rotation helpers in the conventions of the game's world: left-handed, +X right,
// +Y up, +Z forward, angles in degrees. Euler angles apply Z first, then X, then Y
// (q = qY * qX * qZ) and read back each within [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace vx {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

/// A colour with components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace math {

constexpr float c_pi = 3.14159265358979323846f;
constexpr float c_deg2Rad = c_pi / 180.0f;
constexpr float c_rad2Deg = 180.0f / c_pi;

/// Rotation from Euler angles in degrees, applied about Z, then X, then Y.
Quat FromEuler(const Vec3& degrees);
/// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 ToEuler(const Quat& rotation);
/// Wraps an angle in degrees into [0, 360).
float WrapDegrees(float degrees);

inline Quat Identity() {
    return Quat(1, 0, 0, 0);
}
inline Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * c_deg2Rad, glm::normalize(axis));
}

/// Normalised linear interpolation of rotations with the weight clamped to [0, 1]; takes the
/// short way round.
Quat Nlerp(const Quat& a, const Quat& b, float t);
/// Linear interpolation of vectors with the weight clamped to [0, 1].
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    t = glm::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * glm::clamp(t, 0.0f, 1.0f);
}
inline Color Lerp(const Color& a, const Color& b, float t) {
    t = glm::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

/// The vector scaled to length 1, or zero for a zero vector.
inline Vec3 Normalized(const Vec3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0.0f);
}

}  // namespace math
}  // namespace vx
