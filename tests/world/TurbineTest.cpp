#include "world/Turbine.h"

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "world/WorldScene.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::WorldScene;

/// A 10 m stream volume at the origin turned by `yaw`, and a weightless crate in it whose
/// collider sits on its own object or on a child without a body.
Json StreamScene(float yaw, bool colliderOnChild) {
    Json crate = {{"name", "Crate"}, {"position", {0, 0, 0}}, {"components", {{{"type", "Rigidbody"}}}}};
    if (colliderOnChild)
        crate["children"] = {{{"name", "Hull"}, {"components", {{{"type", "BoxCollider"}}}}}};
    else
        crate["components"].push_back({{"type", "BoxCollider"}});
    return Json::array({{{"name", "Stream"},
                         {"rotation", {0, yaw, 0}},
                         {"scale", {10, 10, 10}},
                         {"components", {{{"type", "BoxCollider"}}, {{"type", "Turbine"}}}}},
                        crate});
}

TEST(TurbineTest, PushesABodyAlongTheStreamWithPowerPlusMassTimesFactor) {
    struct Case {
        float mass, yaw;
        Vec3 force;
    };
    for (Case c : {Case{1, 0, {0, 0, 20}}, Case{5, 0, {0, 0, 60}}, Case{1, 90, {20, 0, 0}}}) {
        SCOPED_TRACE(testing::Message() << "mass " << c.mass << ", yaw " << c.yaw);
        WorldScene scene(StreamScene(c.yaw, false));
        ASSERT_TRUE(scene.Start());
        EXPECT_FALSE(scene.Find("Stream")->GetComponent<Collider>()->isTrigger());
        auto* body = scene.Find("Crate")->GetComponent<Rigidbody>();
        body->SetUseGravity(false);
        body->SetMass(c.mass);
        scene.Steps(5);  // the crate enters, and is pushed from the next step on
        EXPECT_TRUE(scene.Find("Stream")->GetComponent<Collider>()->isTrigger());

        // Over the next steps the velocity grows by force x dt / mass each step.
        Vec3 before = body->velocity();
        scene.Steps(10);
        Vec3 force = (body->velocity() - before) * c.mass / (10 * 0.02f);
        EXPECT_NEAR(force.x, c.force.x, 1e-2f);
        EXPECT_NEAR(force.y, c.force.y, 1e-2f);
        EXPECT_NEAR(force.z, c.force.z, 1e-2f);
    }
}

TEST(TurbineTest, TurningTheStreamTurnsThePushAtOnce) {
    WorldScene scene(StreamScene(0, false));
    ASSERT_TRUE(scene.Start());
    auto* body = scene.Find("Crate")->GetComponent<Rigidbody>();
    body->SetUseGravity(false);
    scene.Steps(5);
    scene.Find("Stream")->transform().SetEulerAngles({0, 270, 0});
    scene.Steps(1);  // the step's push was added before the turn
    Vec3 before = body->velocity();
    scene.Steps(1);
    Vec3 delta = body->velocity() - before;
    EXPECT_NEAR(delta.x, -20 * 0.02f, 1e-4f);
    EXPECT_NEAR(delta.z, 0, 1e-4f);
}

TEST(TurbineTest, AColliderOnAChildWithoutItsOwnBodyIsNotPushed) {
    WorldScene scene(StreamScene(0, true));
    ASSERT_TRUE(scene.Start());
    auto* body = scene.Find("Crate")->GetComponent<Rigidbody>();
    body->SetUseGravity(false);
    scene.Steps(20);
    EXPECT_EQ(body->velocity(), Vec3(0.0f));
}

}  // namespace
}  // namespace vx
