/*
 * Lets a tilted object turn for one second at several frame rates and compares its final rotation
 * with a 70 degree turn about its own up axis.
 */
#include "world/Rotator.h"

#include <gtest/gtest.h>

#include "world/WorldScene.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::WorldScene;

TEST(RotatorTest, TurnsSeventyDegreesASecondAboutItsOwnUpAtAnyFrameRate) {
    for (int fps : {30, 60, 144}) {
        SCOPED_TRACE(fps);
        // Tilted, so that its own up axis is not the world's.
        WorldScene scene(Json::array(
            {{{"name", "Fan"}, {"rotation", {0, 0, 30}}, {"components", {{{"type", "Rotator"}}}}}}));
        ASSERT_TRUE(scene.Start());
        Quat start = scene.Find("Fan")->transform().rotation();
        scene.Frames(1.0 / fps, fps);
        // Multiplying on the right applies the turn in the object's local frame; on the left it
        // would be about the world's up.
        Quat expected = start * math::AngleAxis(70.0f, Vec3(0, 1, 0));
        // A quaternion and its negative are the same rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(scene.Find("Fan")->transform().rotation(), expected)), 1.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace vx
