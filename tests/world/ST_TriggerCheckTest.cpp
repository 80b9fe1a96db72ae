/*
 * Drops a ball through a trigger volume and follows the effect to a platform that lists the volume
 * among its triggers. Contact sets IsTriggerEnter on the gate, and the platform then switches to
 * working and leaves its first point. The collider and body flags are set between Start and the
 * first step, before the physics runs.
 */
#include "world/ST_TriggerCheck.h"

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "world/PlatformMoveBetweenPoints.h"
#include "world/WorldScene.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::WorldScene;

TEST(ST_TriggerCheckTest, ABodyFallingIntoTheVolumeSwitchesItsPlatformOn) {
    WorldScene scene(
        Json::array({{{"name", "Gate"},
                      {"scale", {4, 1, 4}},
                      {"components", {{{"type", "BoxCollider"}}, {{"type", "ST_TriggerCheck"}}}}},
                     {{"name", "Ball"},
                      {"position", {0, 3, 0}},
                      {"components", {{{"type", "Rigidbody"}}, {{"type", "SphereCollider"}}}}},
                     {{"name", "A"}, {"position", {20, 0, 0}}},
                     {{"name", "B"}, {"position", {30, 0, 0}}},
                     {{"name", "Platform"},
                      {"position", {20, 0, 0}},
                      {"components",
                       {{{"type", "Rigidbody"}},
                        {{"type", "BoxCollider"}},
                        {{"type", "PlatformMoveBetweenPoints"},
                         {"m_movedRigidbogy", "Platform"},
                         {"MovePoints", {"A", "B"}},
                         {"LoopMode", 1},
                         {"IsWorking", false},
                         {"Triggers", {"Gate"}}}}}}}));
    ASSERT_TRUE(scene.Start());
    // As a trigger the box reports the ball without stopping it, which the last check needs, since
    // the ball has to fall through.
    scene.Find("Gate")->GetComponent<Collider>()->SetIsTrigger(true);
    scene.Find("Platform")->GetComponent<Rigidbody>()->SetIsKinematic(true);
    auto* gate = scene.Find("Gate")->GetComponent<ST_TriggerCheck>();

    // One step is enough for the gate to change its layer, while the ball is still far above it.
    scene.Steps(1);
    EXPECT_EQ(scene.Find("Gate")->layer(), Physics::c_ignoreRaycastLayer);
    EXPECT_FALSE(gate->IsTriggerEnter);

    // The ball falls about 2 m (0.64 s) before it reaches the volume.
    scene.Steps(60);
    // After 61 steps, 1.22 s, the ball has fallen about 7 m and is already below the volume, so
    // the flag has outlasted the contact.
    EXPECT_TRUE(gate->IsTriggerEnter);
    EXPECT_TRUE(scene.Find("Platform")->GetComponent<PlatformMoveBetweenPoints>()->IsWorking);
    EXPECT_GT(scene.Find("Platform")->transform().position().x, 20.0f);

    // Nothing clears the flag, also after the ball has fallen through.
    scene.Steps(100);
    EXPECT_TRUE(gate->IsTriggerEnter);
}

}  // namespace
}  // namespace vx
