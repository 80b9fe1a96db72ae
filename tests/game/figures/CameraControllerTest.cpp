// The follow camera: where it settles behind a still figure, its floor, the preset steps and the
// yaw after jumps, and the glide to the finish framing.

#include <cmath>

#include <gtest/gtest.h>

#include "game/FinishChar.h"
#include "game/FinishController.h"
#include "game/SkinBones.h"
#include "game/figures/FigureRun.h"

namespace vx {
namespace {

using test_support::FigureRun;
using test_support::FigureRunOptions;
using test_support::Near;

TEST(CameraControllerTest, SettlesBehindTheStillFigureWithTheOffsetsActingTenAndTwentyFiveTimes) {
    FigureRun run;  // waiting: the figure holds the start pose, the camera follows anyway
    run.camera().m_minPosition = -100;
    run.Seconds(12);
    const Vec3 p = run.player().m_pelvisRigidbody->position();
    const Vec3 c = run.camera().transform().position();
    EXPECT_NEAR(c.x, p.x + 10 * (-0.2f + 2 * 0.03f), 0.02f);
    EXPECT_NEAR(c.y, p.y + 25 * 0.1f, 0.05f);
    EXPECT_NEAR(c.z, p.z + 10, 1e-3f);
}

TEST(CameraControllerTest, TheFollowedHeightStopsAtTheFloor) {
    FigureRun run;
    run.Seconds(12);
    EXPECT_NEAR(run.camera().transform().position().y, 4 + 0.1f, 1e-3f);
}

TEST(CameraControllerTest, PresetStepsWrapAndTheYawLeansTowardTheLastJump) {
    FigureRun run(FigureRunOptions{.saved = {{"cam_pos", 9}}});
    run.camera().SwitchAngle();
    EXPECT_EQ(SaveData::CamPos(), 0);
    run.camera().IncrementParam();
    run.camera().IncrementParam();
    EXPECT_EQ(run.camera().m_camPos, 2);

    run.manager().Jump(-1);
    run.Seconds(8);
    EXPECT_NEAR(run.camera().transform().eulerAngles().y, 190, 0.05f) << "10 degrees past the base yaw";
    run.manager().Jump(1);
    run.Seconds(8);
    EXPECT_NEAR(run.camera().transform().eulerAngles().y, 180, 0.05f);
}

TEST(CameraControllerTest, AfterTheFinishGlidesToTheFinishFramingWithoutTurning) {
    FigureRun run;
    run.manager().Play();
    run.Seconds(1);
    run.Find("Finish").GetComponent<FinishController>()->SetLevelCompleted();
    const Vec3 target =
        FinishChar::Instance->m_bones->transform().position() + Vec3(0, 1.5f, 5) + Vec3(0.06f, 0, 0);
    const Quat turned = run.camera().transform().rotation();
    float gap = glm::length(target - run.camera().transform().position());
    for (int i = 0; i < 5; ++i) {
        run.Seconds(0.02);
        const float next = glm::length(target - run.camera().transform().position());
        EXPECT_NEAR(next, gap * 0.98f, 1e-3f) << "step " << i;
        gap = next;
    }
    run.Seconds(10);
    EXPECT_TRUE(Near(run.camera().transform().position(), target, 0.02f));
    EXPECT_GT(std::abs(glm::dot(run.camera().transform().rotation(), turned)), 1 - 1e-6f)
        << "the camera turned";
}

}  // namespace
}  // namespace vx
