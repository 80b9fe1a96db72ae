/*
 * Drops a body on a trampoline built from JSON and follows the meshes through the squash, one
 * physics step at a time. The body's tag is all that varies between runs: the two figure tags must
 * squash the meshes and let them recover, the third must leave them alone.
 */
#include "world/BounceSquash.h"

#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "world/WorldScene.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::WorldScene;

// The shipped trampoline's build: a pad on a base, and a body part of the figure dropped on it.
Json TrampolineScene(const char* tag) {
    // The base is 1 high and centred at -0.6, so it reaches from -1.1 up to -0.1, where the pad's
    // underside lies. The test's ground height of -1.1 comes from these numbers.
    return Json::array(
        {{{"name", "Trampoline"},
          {"components",
           {{{"type", "BoxCollider"}, {"size", {3, 0.2, 5}}},
            {{"type", "MeshRenderer"}, {"mesh", "box"}, {"size", {3, 0.2, 5}}},
            {{"type", "BounceSquash"}}}},
          {"children",
           {{{"name", "Base"},
             {"position", {0, -0.6, 0}},
             {"components", {{{"type", "MeshRenderer"}, {"mesh", "box"}, {"size", {3, 1, 5}}}}}}}}},
         {{"name", "Part"},
          {"tag", tag},
          {"position", {0, 1, 0}},
          {"components", {{{"type", "Rigidbody"}}, {{"type", "SphereCollider"}, {"radius", 0.2}}}}}});
}

TEST(BounceSquashTest, AFigureLandingSquashesTheMeshesAboutTheBaseAndTheyComeBackExactly) {
    for (const char* tag : {"Player", "AI", "Untagged"}) {
        SCOPED_TRACE(tag);
        WorldScene scene(TrampolineScene(tag));
        ASSERT_TRUE(scene.Start());
        auto* pad = scene.Find("Trampoline")->GetComponent<MeshRenderer>();
        auto* base = scene.Find("Trampoline/Base")->GetComponent<MeshRenderer>();
        auto* squash = scene.Find("Trampoline")->GetComponent<BounceSquash>();
        float lowest = 1;
        for (int step = 0; step < 40; ++step) {
            scene.Steps(1);
            // The smallest factor is kept, as the step of deepest squash is not known beforehand.
            lowest = std::min(lowest, squash->HeightFactor());
            // The bottom of the base stays on the ground: the squash is about the lowest point.
            EXPECT_NEAR(-0.6f + base->center.y - base->size.y / 2, -1.1f, 1e-4f);
        }
        if (std::string(tag) == "Untagged") {
            EXPECT_EQ(lowest, 1.0f) << "only a figure's landing squashes it";
            continue;
        }
        EXPECT_LT(lowest, 0.85f);
        // After these further steps the sizes are compared without tolerance.
        scene.Steps(40);
        EXPECT_FALSE(squash->IsSquashing());
        EXPECT_EQ(pad->size, Vec3(3, 0.2f, 5));
        EXPECT_EQ(pad->center, Vec3(0.0f));
        EXPECT_EQ(base->size, Vec3(3, 1, 5));
        EXPECT_NEAR(base->center.y, 0.0f, 1e-6f);
    }
}

}  // namespace
}  // namespace vx
