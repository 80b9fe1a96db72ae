// Euler angles in the game's convention: about Z, then X, then Y, read back within [0, 360).

#include "engine/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

// The angle in degrees between two rotations.
float AngleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. The minimum keeps a dot rounded
    // above 1 from giving NaN in acos. A quaternion holds half the angle, hence the doubling: a
    // dot of 0.7071 gives 45, so 90 degrees.
    float dot = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return 2.0f * std::acos(dot) * math::c_rad2Deg;
}

// The difference of two angles in degrees, the short way round.
float AngleDiff(float a, float b) {
    // 359.99 and 0.01 differ by 359.98, which becomes 0.02; -30 and 330 differ by 360, which
    // becomes 0.
    float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(EulerTest, RoundTripsKeepTheRotationAndReadBackWithinARange) {
    struct Case {
        Vec3 angles;
        bool anglesComeBack;  // false at a pitch of ±90, where yaw and roll share one axis
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, true},        {{30, 45, 60}, true},      {{10, 200, 350}, true},
        {{-30, -45, -60}, true},  {{359.5f, 0.5f, 0}, true}, {{89.5f, 10, 20}, true},
        {{89.99f, 10, 20}, true}, {{270.5f, 100, 5}, true},  {{90, 30, 0}, false},
        {{90, 30, 20}, false},    {{-90, 45, 45}, false},    {{450, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "angles " << c.angles.x << ", " << c.angles.y << ", " << c.angles.z);
        Quat q = math::FromEuler(c.angles);
        Vec3 back = math::ToEuler(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Rotations are compared, not angles, so this also holds at pitch 90, where many triples
        // mean one rotation: {90, 30, 20} equals {90, 10, 0}, since roll then works against yaw.
        EXPECT_LT(AngleBetween(math::FromEuler(back), q), 0.01f)
            << "read back " << back.x << ", " << back.y << ", " << back.z;
        if (c.anglesComeBack) {
            for (int i = 0; i < 3; ++i)
                EXPECT_LT(AngleDiff(back[i], c.angles[i]), 0.01f) << "axis " << i;
        }
    }
}

TEST(EulerTest, AxesAndOrderFollowTheLeftHandedWorld) {
    struct Case {
        const char* name;
        Vec3 angles;
        Vec3 local, world;
    };
    // The last two cases pin down the order. Roll takes up to left, then yaw takes left to
    // forward; with yaw first, up would stay where it is and the result would be left.
    const std::vector<Case> cases = {
        {"yaw 90 turns forward to the right", {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {"pitch 90 looks down", {90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"roll 90 turns right to up", {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {"roll comes before yaw", {0, 90, 90}, {0, 1, 0}, {0, 0, 1}},
        {"pitch comes before yaw", {90, 90, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(math::FromEuler(c.angles) * c.local, c.world);
    }
}

TEST(EulerTest, WrapDegreesStaysBelow360) {
    EXPECT_EQ(math::WrapDegrees(360.0f), 0.0f);
    EXPECT_EQ(math::WrapDegrees(-90.0f), 270.0f);
    EXPECT_EQ(math::WrapDegrees(725.0f), 5.0f);
    // Floats just below 360 are about 0.00003 apart, so adding 360 to -1e-8 gives exactly 360,
    // which is outside the half-open range.
    EXPECT_LT(math::WrapDegrees(-1e-8f), 360.0f) << "a tiny negative angle must not round up to 360";
}

}  // namespace
}  // namespace vx
