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
    return Json::array(
        {{{"name", "Trampoline"},
          {"components",
           {{{"type", "BoxCollider"}, {"size", {3, 0.2, 5}}},
            {{"type", "MeshRenderer"}, {"mesh", "box"}, {"size", {3, 0.2, 5}}},
            {{"type", "BounceSquash"}}}},
          {"children",
           {{{"name", "Base"},
             {"position", {0, -0.6, 0}},
             {"components", {{{"type", "MeshRenderer"}, {"mesh", "box"}, {"size", {3, 1, 5}}}}}},
            // A spring lying along the frame: a cylinder turned onto its side, across Z.
            {{"name", "Spring"},
             {"position", {0, 0.03, 2.2}},
             {"rotation", {90, 0, 0}},
             {"components",
              {{{"type", "MeshRenderer"}, {"mesh", "cylinder"}, {"size", {0.1, 0.4, 0.1}}}}}}}}},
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
        auto* spring = scene.Find("Trampoline/Spring")->GetComponent<MeshRenderer>();
        auto* squash = scene.Find("Trampoline")->GetComponent<BounceSquash>();
        float lowest = 1;
        for (int step = 0; step < 40; ++step) {
            scene.Steps(1);
            lowest = std::min(lowest, squash->HeightFactor());
            const float h = pad->size.y / 0.2f;  // the height factor this frame drew
            // The bottom of the base stays on the ground: the squash is about the lowest point.
            EXPECT_NEAR(-0.6f + base->center.y - base->size.y / 2, -1.1f, 1e-4f);
            // The turned spring flattens across its own axis, which now stands up (its Z), stays
            // as thick along the course (X), and sinks with the pad: its middle, 1.13 m above the
            // lowest point at rest, is h times that above it.
            EXPECT_NEAR(spring->size.z, 0.1f * h, 1e-5f);
            EXPECT_NEAR(spring->size.x, 0.1f * (1.0f + (1.0f - h) * 0.4f), 1e-5f);
            EXPECT_NEAR(0.03f - spring->center.z, -1.1f + 1.13f * h, 1e-4f);
        }
        if (std::string(tag) == "Untagged") {
            EXPECT_EQ(lowest, 1.0f) << "only a figure's landing squashes it";
            continue;
        }
        EXPECT_LT(lowest, 0.85f);
        scene.Steps(40);
        EXPECT_FALSE(squash->IsSquashing());
        EXPECT_EQ(pad->size, Vec3(3, 0.2f, 5));
        EXPECT_EQ(pad->center, Vec3(0.0f));
        EXPECT_EQ(base->size, Vec3(3, 1, 5));
        EXPECT_EQ(spring->size, Vec3(0.1f, 0.4f, 0.1f));
        EXPECT_NEAR(glm::length(spring->center), 0.0f, 1e-5f);
        EXPECT_NEAR(base->center.y, 0.0f, 1e-6f);
    }
}

}  // namespace
}  // namespace vx
