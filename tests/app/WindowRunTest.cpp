#include "app/WindowRun.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(WindowRunTest, WindowPixelsBecomeReferencePixelsFromTheBottomLeft) {
    struct Case {
        float x, y;
        int w, h;
        glm::vec2 expected;
    } cases[] = {
        {0, 0, 540, 960, {0, 1920}},          // top left of the window
        {540, 960, 540, 960, {1080, 0}},      // bottom right
        {270, 480, 540, 960, {540, 960}},     // the middle
        {270, 240, 1080, 480, {270, 960}},    // a resized window stretches to the whole reference
        {-54, 1056, 540, 960, {-108, -192}},  // a drag that left the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " in " << c.w << "x" << c.h);
        glm::vec2 r = WindowToReference(c.x, c.y, c.w, c.h);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
    }
}

}  // namespace
}  // namespace vx
