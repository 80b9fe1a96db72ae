/*
 * Runs a wheel, a gate and a drive component in a small physics scene and reads the wheel's
 * Rigidbody to see what the drive did to it. RotateScene builds the objects, WorldScene loads and
 * steps them, and the tests then check the constraints, the body settings and the spin. Start must
 * succeed before an object is looked up, and the spin builds up over the steps that follow.
 */
#include "world/PlatformRotate.h"

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "world/WorldScene.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::WorldScene;
using RC = RigidbodyConstraints;

// The drive refers to the wheel and the gate by object name, so these strings must match the
// "name" entries above them.
Json RotateScene(int axis, bool working) {
    return Json::array(
        {{{"name", "Wheel"}, {"components", {{{"type", "Rigidbody"}}, {{"type", "BoxCollider"}}}}},
         {{"name", "Gate"}, {"components", {{{"type", "ST_TriggerCheck"}}}}},
         {{"name", "Drive"},
          {"components",
           {{{"type", "PlatformRotate"},
             {"m_target", "Wheel"},
             {"Trigger", "Gate"},
             {"setDirectionRotation", axis},
             {"IsWorking", working}}}}}});
}

TEST(PlatformRotateTest, PinsTheBodyAndTurnsItAboutTheChosenAxisOnly) {
    struct Case {
        int axis;
        RC constraints;
        Vec3 turn;  // the axis the wheel turns about, zero for none
    };
    // A turning case freezes the position and the two other rotation axes: axis 2 freezes X and Z
    // and leaves Y free. Axis 0 freezes no rotation, so its lack of spin shows that no torque
    // acts.
    for (Case c : {Case{0, RC::FreezePosition, {0, 0, 0}},
                   Case{1, RC::FreezePosition | RC::FreezeRotationY | RC::FreezeRotationZ, {1, 0, 0}},
                   Case{2, RC::FreezePosition | RC::FreezeRotationX | RC::FreezeRotationZ, {0, 1, 0}},
                   Case{3, RC::FreezePosition | RC::FreezeRotationX | RC::FreezeRotationY, {0, 0, 1}}}) {
        SCOPED_TRACE(c.axis);
        WorldScene scene(RotateScene(c.axis, true));
        ASSERT_TRUE(scene.Start());
        scene.Steps(10);
        auto* wheel = scene.Find("Wheel")->GetComponent<Rigidbody>();
        EXPECT_EQ(wheel->constraints(), c.constraints);
        EXPECT_FLOAT_EQ(wheel->mass(), 1000.0f);
        EXPECT_FLOAT_EQ(wheel->drag(), 1.0f);
        EXPECT_FLOAT_EQ(wheel->angularDrag(), 10.0f);
        EXPECT_NEAR(glm::length(wheel->position()), 0.0f, 1e-4f) << "the position is pinned";

        Vec3 w = wheel->angularVelocity();
        if (c.axis == 0) {
            EXPECT_NEAR(glm::length(w), 0.0f, 1e-4f);
        } else {
            EXPECT_GT(glm::dot(w, c.turn), 1.0f);
            // Subtracting the part of w along the chosen axis leaves the sideways spin, which must
            // vanish.
            EXPECT_NEAR(glm::length(w - c.turn * glm::dot(w, c.turn)), 0.0f, 1e-4f);
        }
    }
}

TEST(PlatformRotateTest, TheTorqueIsAForceOfTenThousandOverTheStep) {
    // A 1 m cube of 1000 kg has a moment of inertia of 1000 / 6 about each axis. Angular drag
    // 10 scales the spin by 1 - 10 x 0.02 each step, so a steady spin of w makes the drag take
    // 0.2 w per step and the torque add 10000 x 0.02 / (1000 / 6) = 1.2 rad/s.
    WorldScene scene(RotateScene(2, true));
    ASSERT_TRUE(scene.Start());
    scene.Steps(200);
    float w = scene.Find("Wheel")->GetComponent<Rigidbody>()->angularVelocity().y;
    // Setting 0.2 w = 1.2 gives w = 6 rad/s. If the drag also scales the newly added spin, the
    // balance is 0.8 x 6 = 4.8, so the bounds admit both orders.
    EXPECT_GT(w, 4.0f);
    EXPECT_LT(w, 7.0f);
}

TEST(PlatformRotateTest, WaitsForItsTrigger) {
    WorldScene scene(RotateScene(2, false));
    ASSERT_TRUE(scene.Start());
    auto* wheel = scene.Find("Wheel")->GetComponent<Rigidbody>();
    scene.Steps(10);
    EXPECT_NEAR(glm::length(wheel->angularVelocity()), 0.0f, 1e-4f);
    // The flag is set by hand because this gate has no collider that a body could enter.
    scene.Find("Gate")->GetComponent<ST_TriggerCheck>()->IsTriggerEnter = true;
    scene.Steps(3);
    EXPECT_GT(wheel->angularVelocity().y, 1.0f);
}

}  // namespace
}  // namespace vx
