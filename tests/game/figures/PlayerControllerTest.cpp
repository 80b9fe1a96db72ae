// The player's figure: pushes only while grounded and playing, the jump count and the camera's
// side, the saved jump factor, swipes through the gesture kit, trampoline throws, grounding on
// "NoJump" surfaces, and the pose work before play, during play and after the finish.

#include <gtest/gtest.h>

#include "game/FinishChar.h"
#include "game/FinishController.h"
#include "game/SkinBones.h"
#include "game/StartChar.h"
#include "game/figures/FigureRun.h"

namespace vx {
namespace {

using test_support::CrumblingGround;
using test_support::FigureRun;
using test_support::FigureRunOptions;
using test_support::Near;

// The four paths name bodies of the physical ragdoll, not of the worn skin under Player/Skins, so
// velocities read through them come from the simulation. Each path has to follow the nesting of
// the bones.
constexpr const char* c_hips = "Player/Ragdoll/root/hips";
constexpr const char* c_head = "Player/Ragdoll/root/hips/spine2/head";
constexpr const char* c_spine = "Player/Ragdoll/root/hips/spine2";
constexpr const char* c_shin = "Player/Ragdoll/root/hips/upperLegL/lowerLegL";

// A push sets velocity to 27 times the direction times the saved factor: {-0.6, 0.8, 0} gives the
// pelvis {-16.2, 21.6, 0}, and {1, 0, 0} with factor 1.5 gives 27 * 1.5 = 40.5. The head gets a
// fifth of that. The camera is told -1 for a push toward -X and 0 toward +X; straight up, where x
// is 0, counts with -X.
TEST(PlayerControllerTest, PushesOnlyWhenGroundedAndPlayingScaledByTheSavedJumpFactor) {
    struct Case {
        const char* what;
        bool play, grounded;
        float jumpPower;
        Vec3 direction;
        bool pushes;
        Vec3 pelvis;
        int cameraWay;
    };
    for (const Case& c : {
             Case{"before play", false, true, 1.0f, {-0.6f, 0.8f, 0}, false, {}, 0},
             Case{"in the air", true, false, 1.0f, {-0.6f, 0.8f, 0}, false, {}, 0},
             Case{"toward -X", true, true, 1.0f, {-0.6f, 0.8f, 0}, true, {-16.2f, 21.6f, 0}, -1},
             Case{"factor 1.5 toward +X", true, true, 1.5f, {1, 0, 0}, true, {40.5f, 0, 0}, 0},
             Case{"straight up", true, true, 1.0f, {0, 1, 0}, true, {0, 27, 0}, -1},
         }) {
        SCOPED_TRACE(c.what);
        // The factor goes in through the saved data before the level exists, so the case also
        // covers its loading.
        FigureRun run(FigureRunOptions{.saved = {{"jump_power", c.jumpPower}}});
        if (c.play) run.manager().Play();
        run.Seconds(0.1);
        // Taken after the 0.1 s of simulation, because by then gravity may have given the head a
        // speed of its own. A refused push has to leave exactly this value, not zero.
        const Vec3 headBefore = run.Body(c_head).velocity();
        run.camera().m_movedWay = 5;  // so that an untold camera shows

        // Set by hand, so the case doesn't depend on whether the figure has touched the floor by
        // now. No simulation runs between this and the checks, so no contact can change the flag
        // back.
        run.manager().SetIsGrounded(c.grounded);
        run.player().Push(c.direction);

        EXPECT_EQ(run.manager().GetJumps(), c.pushes ? 1 : 0);
        if (c.pushes) {
            EXPECT_TRUE(Near(run.Body(c_hips).velocity(), c.pelvis));
            EXPECT_TRUE(Near(run.Body(c_head).velocity(), c.pelvis / 5.0f));
            EXPECT_EQ(run.camera().m_movedWay, c.cameraWay);
        } else {
            EXPECT_TRUE(Near(run.Body(c_head).velocity(), headBefore));
            EXPECT_EQ(run.camera().m_movedWay, 5);
        }
    }
}

TEST(PlayerControllerTest, AnEndedSwipeLaunchesTheFigureTheWayTheFingerWentWhateverItsLength) {
    Vec3 landed[2];
    // Both strokes run along the same diagonal, so only their length differs, by a factor of
    // three.
    const float lengths[2] = {400, 1200};  // both long enough in the first frame of the stroke
    for (int i = 0; i < 2; ++i) {
        FigureRun run;
        run.manager().Play();
        run.Seconds(1.5);  // the released figure settles on the floor
        ASSERT_TRUE(run.manager().GetIsGrounded());
        // The start is measured per run, and only the displacement is compared, so a slightly
        // different resting place does not count.
        const Vec3 start = run.Body(c_hips).position();
        ASSERT_EQ(run.input().StartSwipe(
                      {{"from", {300, 600}}, {"delta", {lengths[i], lengths[i]}}, {"seconds", 0.1}}),
                  "");
        run.Seconds(0.5);
        EXPECT_EQ(run.manager().GetJumps(), 1);
        EXPECT_EQ(run.camera().m_movedWay, -1) << "a swipe to the right pushes toward -X";
        landed[i] = run.Body(c_hips).position() - start;
        EXPECT_LT(landed[i].x, -2.0f);
        EXPECT_GT(landed[i].y, 0.5f);
    }
    EXPECT_TRUE(Near(landed[0], landed[1])) << "the swipe's length must not matter";
}

// Upward speed is 13 whatever the pelvis did before. Sideways, 10 becomes 12 and -2 becomes -2.4,
// a factor of 1.2, while the slow 1 and -1 are raised to 3 and -3 with their sign kept. It is no
// plain minimum of 3, since 2.4 is left alone, and a pelvis without sideways speed goes straight
// up. The head takes half of the throw, not the fifth it takes of a push.
TEST(PlayerControllerTest, ATrampolineThrowsEveryBodyUpwardAtAFixedSpeed) {
    struct Case {
        float pelvisX;
        Vec3 thrown;
    };
    for (const Case& c : {Case{1, {3, 13, 0}}, Case{10, {12, 13, 0}}, Case{-1, {-3, 13, 0}},
                          Case{0, {0, 13, 0}}, Case{-2, {-2.4f, 13, 0}}}) {
        SCOPED_TRACE(c.pelvisX);
        FigureRun run;
        run.manager().Play();
        run.Seconds(0.1);
        for (const char* bone : {c_hips, c_head, c_spine, c_shin})
            run.Body(bone).SetVelocity({c.pelvisX, 0, 0});

        // The contact is reported directly instead of being simulated, so the velocities can be
        // read before gravity or joints alter them.
        run.player().GetCollide(&run.Find("Trampoline"), true, &run.Find(c_shin), "COLLIDER");

        EXPECT_TRUE(Near(run.Body(c_hips).velocity(), c.thrown));
        EXPECT_TRUE(Near(run.Body(c_spine).velocity(), c.thrown));
        EXPECT_TRUE(Near(run.Body(c_shin).velocity(), c.thrown));
        EXPECT_TRUE(Near(run.Body(c_head).velocity(), c.thrown / 2.0f));
        EXPECT_EQ(run.manager().GetJumps(), 0) << "a throw is not a jump";
    }
}

TEST(PlayerControllerTest, OnlyTheBeginningOfATrampolineContactThrows) {
    FigureRun run;
    run.manager().Play();
    run.Seconds(0.1);
    run.Body(c_hips).SetVelocity({0, 0, 0});
    // The second argument tells whether the contact begins. This call has the right surface but
    // the wrong phase, and the next has the right phase but an ordinary surface; neither may move
    // the pelvis.
    run.player().GetCollide(&run.Find("Trampoline"), false, &run.Find(c_shin), "COLLIDER");
    run.player().GetCollide(&run.Find("Floor"), true, &run.Find(c_shin), "COLLIDER");
    EXPECT_TRUE(Near(run.Body(c_hips).velocity(), Vec3(0.0f)));
}

TEST(PlayerControllerTest, ResolvingOnANoJumpFloorNeverGroundsTheFigure) {
    FigureRun run(FigureRunOptions{.floorTag = "NoJump"});
    run.manager().Play();
    // Checked every 0.1 s over 2 s, so that a flag set only briefly while the figure settles is
    // caught too.
    for (int i = 0; i < 20; ++i) {
        run.Seconds(0.1);
        ASSERT_FALSE(run.manager().GetIsGrounded()) << "after " << (i + 1) * 0.1 << " s";
    }
    run.player().Push({-1, 0, 0});
    EXPECT_EQ(run.manager().GetJumps(), 0);

    // The counterpart run shows that 1.5 s is enough to land. Without it, the loop above could
    // pass merely because the figure was still falling.
    FigureRun ground;
    ground.manager().Play();
    ground.Seconds(1.5);
    EXPECT_TRUE(ground.manager().GetIsGrounded()) << "an ordinary floor grounds the resting figure";
}

TEST(PlayerControllerTest, AFigureRestingAcrossTwoPiecesOfGroundStaysGroundedWhenOneContactEnds) {
    // A slab flush with the floor under the figure: every resting part lies on both.
    FigureRun run(FigureRunOptions{
        .extra = {{{"name", "Slab"},
                   {"position", {0, -0.5, 0}},
                   {"components",
                    {{{"type", "BoxCollider"}, {"size", {6, 1, 8}}}, {{"type", "CrumblingGround"}}}}}}});
    // The switch is static and outlives a run, so it is cleared before play and again right after
    // use; otherwise the slab could vanish before the figure rests on it.
    CrumblingGround::s_armed = false;
    run.manager().Play();
    run.Seconds(2.0);  // the released figure heaps on the floor and the slab
    ASSERT_TRUE(run.manager().GetIsGrounded());
    const Vec3 rest = run.Body(c_hips).position();
    GameObject& slab = run.Find("Slab");

    CrumblingGround::s_armed = true;
    // Just long enough for the slab to switch itself off, and too short for the figure to move
    // noticeably.
    run.Seconds(0.02);
    CrumblingGround::s_armed = false;
    ASSERT_FALSE(slab.activeSelf());
    EXPECT_TRUE(Near(run.Body(c_hips).position(), rest, 0.02f)) << "the figure still lies on the floor";
    EXPECT_TRUE(run.manager().GetIsGrounded()) << "the slab's contacts ended; the floor's remain";
    run.player().Push({-0.6f, 0.8f, 0});
    EXPECT_EQ(run.manager().GetJumps(), 1) << "the resting figure takes the swipe";

    run.Seconds(0.3);
    EXPECT_FALSE(run.manager().GetIsGrounded()) << "off the ground, the last contact's end clears the flag";
}

TEST(PlayerControllerTest, BeforePlayBothSkeletonsHoldTheStartPoseAndGravityDoesNotMoveThem) {
    FigureRun run;
    const SkinBones& pose = *StartChar::Instance()->m_bones;
    for (int i = 0; i < 3; ++i) {
        run.Seconds(0.3);
        // Read afresh in each round, so the skeletons are compared with where the pose is now.
        const Vec3 target = pose.m_bones.head->position();
        EXPECT_TRUE(Near(run.player().m_mainRoot.head->position(), target));
        EXPECT_TRUE(Near(run.player().m_visibleRoot.head->position(), target));
        EXPECT_TRUE(Near(run.player().m_mainRoot.hips->position(), pose.m_bones.hips->position()));
    }
    EXPECT_EQ(run.Body(c_hips).constraints(), RigidbodyConstraints::FreezeAll);
}

TEST(PlayerControllerTest, WhilePlayingTheWornSkinCopiesThePhysicalRagdollEveryStep) {
    FigureRun run;
    run.manager().Play();
    // Play replaces the full freeze: the pelvis is held in depth only, and the head is free.
    EXPECT_EQ(run.Body(c_hips).constraints(), RigidbodyConstraints::FreezePositionZ);
    EXPECT_EQ(run.Body(c_head).constraints(), RigidbodyConstraints::None);
    for (int i = 0; i < 4; ++i) {
        // Four rounds of 0.25 s add up to the one second that the depth check after the loop
        // relies on.
        run.Seconds(0.25);  // the figure falls limp, so the pose changes every step
        const Ragdoll& main = run.player().m_mainRoot;
        const Ragdoll& visible = run.player().m_visibleRoot;
        // The copy runs before the step; the hips, written last of their line, trail by at most
        // one step of the fall.
        EXPECT_TRUE(Near(visible.hips->position(), main.hips->position(), 0.1f));
        EXPECT_TRUE(Near(visible.lowerLegL->position(), main.lowerLegL->position(), 0.15f));
    }
    // The pelvis is carried to the start holder's depth over the first second of play.
    EXPECT_NEAR(run.player().m_mainRoot.hips->position().z, 0.5f, 1e-3f);
}

TEST(PlayerControllerTest, AfterTheFinishTheFigureBlendsIntoTheFinishPoseAndStaysOnIt) {
    FigureRun run;
    run.manager().Play();
    // Longer than the first second of play, so the pelvis is no longer being carried in depth when
    // the finish takes over.
    run.Seconds(1.2);
    run.Find("Finish").GetComponent<FinishController>()->SetLevelCompleted();
    ASSERT_TRUE(FinishChar::Instance);
    const Ragdoll& pose = FinishChar::Instance->m_bones->m_bones;
    // Half a second in, the pelvis must still be clearly off the pose, which rules out a jump
    // straight to it. One second later the blend must be over.
    run.Seconds(0.5);
    EXPECT_GT(glm::length(run.player().m_mainRoot.hips->position() - pose.hips->position()), 0.05f)
        << "half-way through the blend";
    run.Seconds(1.0);
    for (int i = 0; i < 3; ++i) {
        run.Seconds(0.3);  // the finish pose animates; the figure follows it every frame
        EXPECT_TRUE(Near(run.player().m_mainRoot.hips->position(), pose.hips->position(), 0.01f));
        // The worn skin gets more tolerance than the physical pelvis because it is a copy of that
        // ragdoll.
        EXPECT_TRUE(Near(run.player().m_visibleRoot.head->position(), pose.head->position(), 0.05f));
    }
    run.player().Push({-1, 1, 0});
    EXPECT_EQ(run.manager().GetJumps(), 0) << "no pushes after the finish";
}

}  // namespace
}  // namespace vx
