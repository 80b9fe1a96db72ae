// The follow camera: where it settles behind a still figure, its floor, the preset steps and the
// yaw after jumps, the glide to the finish framing, and the level intro that shows the finish
// first.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/input/InputModule.h"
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
    // Takes the height floor out of play, so that the check on y sees the followed height itself.
    // The next test keeps the default floor.
    run.camera().m_minPosition = -100;
    run.Seconds(12);
    const Vec3 p = run.player().m_pelvisRigidbody->position();
    const Vec3 c = run.camera().transform().position();
    // With preset 2 the sideways offset is -0.2 + 0.06 = -0.14, and ten times that puts the camera
    // 1.4 to the -X side of the pelvis. The height offset 0.1 acts 25 times, which is 2.5 above
    // it. The 12 s let the follow settle first.
    EXPECT_NEAR(c.x, p.x + 10 * (-0.2f + 2 * 0.03f), 0.02f);
    EXPECT_NEAR(c.y, p.y + 25 * 0.1f, 0.05f);
    EXPECT_NEAR(c.z, p.z + 10, 1e-3f);
}

TEST(CameraControllerTest, TheFollowedHeightStopsAtTheFloor) {
    FigureRun run;
    run.Seconds(12);
    // The floor of 4 limits the followed height, and the offset 0.1 then comes on top once, giving
    // 4.1 instead of the pelvis height plus 2.5.
    EXPECT_NEAR(run.camera().transform().position().y, 4 + 0.1f, 1e-3f);
}

TEST(CameraControllerTest, PresetStepsWrapAndTheYawLeansTowardTheLastJump) {
    // 9 is the last preset, so one SwitchAngle() wraps to 0 and stores it. The two increments then
    // bring the camera to preset 2, whose yaw the jumps below depend on.
    FigureRun run(FigureRunOptions{.saved = {{"cam_pos", 9}}});
    run.camera().SwitchAngle();
    EXPECT_EQ(SaveData::CamPos(), 0);
    run.camera().IncrementParam();
    run.camera().IncrementParam();
    EXPECT_EQ(run.camera().m_camPos, 2);

    // A negative direction adds the preset's yaw, 2 * 5 = 10 degrees, to the base of 180; a
    // positive one takes it away again. Each turn is gradual, hence the 8 s before each check.
    run.manager().Jump(-1);
    run.Seconds(8);
    EXPECT_NEAR(run.camera().transform().eulerAngles().y, 190, 0.05f) << "10 degrees past the base yaw";
    run.manager().Jump(1);
    run.Seconds(8);
    EXPECT_NEAR(run.camera().transform().eulerAngles().y, 180, 0.05f);
}

TEST(CameraControllerTest, LookingAheadAtStartKeepsThePresetsYawUntilAJumpBack) {
    // Scene start turns the camera by the preset's yaw (2 × 5 degrees). The plain follow turns it
    // back to the base before the first jump; looking ahead keeps it, as a jump along -X would.
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead);
        FigureRun run(FigureRunOptions{.camera = {{"m_lookAheadAtStart", ahead}}});
        run.Seconds(8);
        EXPECT_NEAR(run.camera().transform().eulerAngles().y, ahead ? 190 : 180, 0.05f);
        run.manager().Play();
        // Only the run that looks ahead has 10 degrees to turn back here; the plain one is at 180
        // already and must stay there.
        run.manager().Jump(1);
        run.Seconds(8);
        EXPECT_NEAR(run.camera().transform().eulerAngles().y, 180, 0.05f) << "a jump toward +X turns it back";
    }
}

TEST(CameraControllerTest, AfterTheFinishGlidesToTheFinishFramingWithoutTurning) {
    FigureRun run;
    run.manager().Play();
    run.Seconds(1);
    run.Find("Finish").GetComponent<FinishController>()->SetLevelCompleted();
    // The framing stands 1.5 above the finish character and 5 along Z from it. The 0.06 in x is
    // the offset of preset 2, 2 * 0.03, taken once here and not ten times as in the follow.
    const Vec3 target =
        FinishChar::Instance->m_bones->transform().position() + Vec3(0, 1.5f, 5) + Vec3(0.06f, 0, 0);
    const Quat turned = run.camera().transform().rotation();
    float gap = glm::length(target - run.camera().transform().position());
    for (int i = 0; i < 5; ++i) {
        run.Seconds(0.02);
        const float next = glm::length(target - run.camera().transform().position());
        // Each 0.02 s step covers 2 % of the distance left, so the glide slows as it nears the
        // target. Over the 10 s below, 500 steps leave about 0.00004 of the gap.
        EXPECT_NEAR(next, gap * 0.98f, 1e-3f) << "step " << i;
        gap = next;
    }
    run.Seconds(10);
    EXPECT_TRUE(Near(run.camera().transform().position(), target, 0.02f));
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared: 1 means no turn at all.
    EXPECT_GT(std::abs(glm::dot(run.camera().transform().rotation(), turned)), 1 - 1e-6f)
        << "the camera turned";
}

using Intro = CameraController::Intro;

// The intro switched on, with a hint that waits for it. Tests that need another finish position
// copy these options and change the copy.
const FigureRunOptions c_intro{
    .extra = {{{"name", "Tutor"},
               {"components",
                {{{"type", "LevelTutorController"}, {"m_text", "Tutor/Hint"}, {"m_waitForIntro", true}}}},
               {"children", {{{"name", "Hint"}}}}}},
    .camera = {{"m_introFlyOver", true}}};

/// Where the follow settles over the still figure of the test level (as in the first test).
Vec3 Settled(FigureRun& run) {
    // The pelvis is read anew on each call, so the result moves with the figure. The height is the
    // floor's 4.1, which holds only while the default floor limits the follow.
    const Vec3 p = run.player().m_pelvisRigidbody->position();
    return {p.x + 10 * (-0.2f + 2 * 0.03f), 4 + 0.1f, p.z + 10};
}

TEST(CameraControllerTest, TheIntroFramesTheFinishHoldsThenGlidesBackOntoTheFollowWithoutAJump) {
    FigureRun run(c_intro);
    CameraController& camera = run.camera();
    Transform& view = camera.transform();
    ASSERT_EQ(camera.IntroPhase(), Intro::Hold);
    const Vec3 framing = view.position();
    EXPECT_NEAR(framing.x, -30 + 1.5f, 1e-3f) << "the finish at -30, seen from a little before it";
    EXPECT_NEAR(view.eulerAngles().y, 180, 1e-3f) << "looking straight along the course";

    // Stops 0.1 s short of the end of the 0.8 s hold, so the loop below counts that rest plus the
    // glide: 1.6 s, or 80 steps. Its limit of 200 steps keeps an intro that never ends from
    // hanging the test.
    run.Seconds(0.7);
    EXPECT_TRUE(Near(view.position(), framing)) << "held on the finish";

    // The glide: from the finish to the follow, drawn back on the way, in steps that grow and
    // then shrink to nothing, so that the follow takes over where the glide leaves off.
    float lastStep = 0, largest = 0, furthestBack = 0;
    Vec3 last = view.position();
    int steps = 0;
    while (camera.IntroPhase() != Intro::None && steps < 200) {
        run.Seconds(0.02);
        ++steps;
        lastStep = glm::length(view.position() - last);
        largest = std::max(largest, lastStep);
        furthestBack = std::max(furthestBack, view.position().z - Settled(run).z);
        last = view.position();
    }
    EXPECT_NEAR(steps * 0.02f, 0.1f + 1.5f, 0.05f) << "0.8 s of hold, then 1.5 s of glide";
    // More than 0.5 in one 0.02 s step is over 25 m/s at the fastest point, while the last step
    // must be slower than 0.5 m/s.
    EXPECT_GT(largest, 0.5f);
    EXPECT_LT(lastStep, 0.01f) << "the glide arrives at rest";
    EXPECT_GT(furthestBack, 1.0f) << "drawn back mid-way";
    EXPECT_TRUE(Near(view.position(), Settled(run), 0.02f)) << "ends on the follow";
    EXPECT_NEAR(view.eulerAngles().y, 180, 1e-3f);

    run.Seconds(0.02);
    EXPECT_LT(glm::length(view.position() - last), 0.01f) << "the follow goes on from there";
}

TEST(CameraControllerTest, TheGlideBackTakesLongerOnALongCourseUpToItsLongest) {
    // The way back from the finish's framing to the follow, flown at a mean 30 m/s, within
    // 1.5 to 3 s.
    struct Case {
        float finishX;
        float glideSeconds;
    };
    // At 30 m/s the limits of 1.5 s and 3 s are reached at 45 m and 90 m. The finish at -30 falls
    // below the first and the one at -200 above the second. For -75 the 0 asks for the time to be
    // worked out from the measured way.
    for (const Case c : {Case{-30, 1.5f}, Case{-75, 0}, Case{-200, 3.0f}}) {
        FigureRunOptions options = c_intro;
        options.finishX = c.finishX;
        FigureRun run(options);
        CameraController& camera = run.camera();
        ASSERT_EQ(camera.IntroPhase(), Intro::Hold);
        const float way = glm::length(camera.transform().position() - Settled(run));
        const float expected = c.glideSeconds > 0 ? c.glideSeconds : way / 30.0f;
        // Uses up the whole hold, so that the loop counts the glide alone.
        run.Seconds(0.8);
        int steps = 0;
        while (camera.IntroPhase() != Intro::None && steps < 400) {
            run.Seconds(0.02);
            ++steps;
        }
        EXPECT_NEAR(steps * 0.02f, expected, 0.05f) << "finish at " << c.finishX << ", " << way << " m back";
    }
}

TEST(CameraControllerTest, WithoutTheIntroOrWithTheFinishInViewTheCameraFollowsFromTheStart) {
    struct Case {
        const char* what;
        FigureRunOptions options;
    };
    for (const Case& c :
         {Case{"switched off", FigureRunOptions{}},
          Case{"finish in view", FigureRunOptions{.camera = c_intro.camera, .finishX = -2}}}) {
        SCOPED_TRACE(c.what);
        FigureRun run(c.options);
        EXPECT_EQ(run.camera().IntroPhase(), Intro::None);
        // Checked before any time passes. With the intro on, the default finish at -30 would have
        // put the camera at x -28.5.
        EXPECT_GT(run.camera().transform().position().x, -3) << "over the figure from the first step";
    }
}

TEST(CameraControllerTest, AFingerDownOrPlayEndsTheIntroAtOnceAndTheCameraBlendsOntoTheFollow) {
    for (const bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "a finger down" : "play");
        FigureRun run(c_intro);
        run.Seconds(0.3);
        ASSERT_EQ(run.camera().IntroPhase(), Intro::Hold);
        const float before = glm::length(run.camera().transform().position() - Settled(run));
        if (touch) {
            run.input().QueuePlatformTouch(1, InputModule::Phase::Down, {540, 300});
        } else {
            run.manager().Play();
        }
        // Two steps are needed: a touch is noticed only after the physics steps of its frame, so
        // the blend first moves the camera in the second.
        run.Seconds(0.04);
        EXPECT_EQ(run.camera().IntroPhase(), Intro::Break);
        EXPECT_LT(glm::length(run.camera().transform().position() - Settled(run)), before) << "on its way";
        GameObject& hint = run.Find("Tutor/Hint");
        EXPECT_FALSE(hint.activeSelf()) << "no hint over the finish";
        run.Seconds(0.5);
        EXPECT_EQ(run.camera().IntroPhase(), Intro::None);
        EXPECT_EQ(hint.activeSelf(), !touch) << "the hint comes with play, once the camera is back";
        // Compared with the live follow position and not with Settled(), because play has released
        // the figure and it may have moved since.
        EXPECT_LT(std::abs(run.camera().transform().position().x - run.camera().FollowPosition().x), 1e-4f);
        if (!touch) {
            run.player().Push({-0.6f, 0.8f, 0});
            EXPECT_EQ(run.manager().GetJumps(), 1) << "the intro never holds up play";
        }
    }
}

TEST(CameraControllerTest, AFingerDownMidGlideBlendsOnAtTheGlidesSpeedWithoutOvershooting) {
    for (const float into : {0.4f, 1.2f}) {  // glide seconds before the touch: at speed, and near its end
        SCOPED_TRACE(into);
        FigureRun run(c_intro);
        Transform& view = run.camera().transform();
        // The hold lasts 0.8 s. Two more steps of 0.02 s pass before the blend moves the camera,
        // one to measure the glide's speed and one in which the touch is noticed. For 0.4 that is
        // 1.16, 1.18 and 1.20 s, so the blend takes over exactly 0.4 s into the glide.
        run.Seconds(0.8 - 0.04 + into);
        ASSERT_EQ(run.camera().IntroPhase(), Intro::Glide);
        Vec3 last = view.position();
        run.Seconds(0.02);
        float lastStep = glm::length(view.position() - last);
        last = view.position();

        run.input().QueuePlatformTouch(1, InputModule::Phase::Down, {540, 300});
        float gap = glm::length(Settled(run) - view.position());
        int steps = 0;
        while (run.camera().IntroPhase() != Intro::None && steps < 50) {
            run.Seconds(0.02);
            const float step = glm::length(view.position() - last);
            if (steps == 0) {
                EXPECT_EQ(run.camera().IntroPhase(), Intro::Break);
            }
            // The touch is seen after the frame's physics steps: the blend's first step is the second.
            if (steps <= 1) {
                // Covers the last step of the glide and the first of the blend. Each may lose at
                // most 30 % of the speed of the step before it, so a blend that started from rest
                // would fail here.
                EXPECT_GT(step, 0.7f * lastStep) << "step " << steps << ": a hitch at the touch";
            }
            // The distance to the follow may shrink or stand still but not grow; passing the
            // target would make it grow again.
            const float next = glm::length(Settled(run) - view.position());
            EXPECT_LE(next, gap + 1e-3f) << "step " << steps << ": overshot the figure";
            gap = next;
            lastStep = step;
            last = view.position();
            ++steps;
        }
        // 26 steps are 0.52 s, the longest the blend may take, including the step in which the
        // touch is noticed.
        EXPECT_LE(steps, 26);
        EXPECT_TRUE(Near(view.position(), Settled(run), 0.02f));
    }
}

}  // namespace
}  // namespace vx
