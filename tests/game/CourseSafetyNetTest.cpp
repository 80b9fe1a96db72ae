// The safety net under a course: a figure that falls off is put back, still a ragdoll, where it
// last stood, and the level run goes on with its counters as they were.

#include "game/CourseSafetyNet.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/figures/FigureRun.h"

namespace vx {
namespace {

using test_support::FigureRun;
using test_support::FigureRunOptions;

constexpr const char* c_hips = "Player/Ragdoll/root/hips";

TEST(CourseSafetyNetTest, AFigureThatFallsOffIsPutBackWhereItLastStoodAndTheRunGoesOn) {
    FigureRun run(FigureRunOptions{.safetyNet = true});
    CourseSafetyNet& net = *run.Find("Player").GetComponent<CourseSafetyNet>();
    net.m_standLift = 1.5f;  // a lift of its own, to see it
    run.manager().Play();
    run.Seconds(2.0);
    ASSERT_TRUE(run.manager().GetIsGrounded());
    const float stoodAt = run.Body(c_hips).position().x;

    // A jump, then the figure is carried past the floor's end at x = 20, where nothing is below.
    run.player().Push({1, 0.5f, 0});
    ASSERT_EQ(run.manager().GetJumps(), 1);
    run.Seconds(0.1);
    std::vector<std::pair<Rigidbody*, Vec3>> carried;  // bones are nested: targets first
    for (const Ref<Rigidbody>& body : run.player().m_ragdollRigidbody)
        carried.emplace_back(body.Get(), body->position() + Vec3(24, 0, 0));
    for (auto& [body, position] : carried)
        body->SetPosition(position);
    float lowest = 100;
    for (int i = 0; i < 250 && net.catches() == 0; ++i) {
        run.Seconds(0.02);
        lowest = std::min(lowest, run.Body(c_hips).position().y);
    }
    ASSERT_EQ(net.catches(), 1) << "the figure never fell below the course";
    EXPECT_LT(lowest, net.m_fallHeight);
    EXPECT_NEAR(run.Body(c_hips).position().y, 0.0f + net.m_standLift, 0.05f)
        << "the pelvis is put back the lift above the floor's top (y = 0)";
    EXPECT_NEAR(run.Body(c_hips).position().x, stoodAt, 1.0f) << "put back where it last stood";
    EXPECT_LT(glm::length(run.Body(c_hips).velocity()), 0.5f)
        << "put back at rest (one step of gravity since)";
    EXPECT_EQ(static_cast<int>(run.Body(c_hips).constraints()), 8)
        << "still a loose ragdoll, held only to its depth";

    run.Seconds(3.0);
    EXPECT_EQ(net.catches(), 1) << "it landed on the floor and stays on it";
    const Vec3 pelvis = run.Body(c_hips).position();
    EXPECT_GT(pelvis.y, 0.0f);
    EXPECT_NEAR(pelvis.x, stoodAt, 1.5f);
    EXPECT_TRUE(run.manager().GetIsGrounded()) << "and can be swiped again";
    EXPECT_EQ(run.manager().GetJumps(), 1);
    EXPECT_EQ(run.manager().GetLevelRestarts(), 0);
    EXPECT_FALSE(run.manager().IsWaiting()) << "the level is still being played";
    EXPECT_GE(run.manager().GetLevelTime(), 5) << "play time ran on";
    EXPECT_NEAR(run.camera().transform().position().x, pelvis.x, 3.0f) << "the camera followed";
}

// Moves the whole ragdoll by `shift`, every body at rest (bones are nested: targets first).
void Carry(FigureRun& run, const Vec3& shift) {
    std::vector<std::pair<Rigidbody*, Vec3>> carried;
    for (const Ref<Rigidbody>& body : run.player().m_ragdollRigidbody)
        carried.emplace_back(body.Get(), body->position() + shift);
    for (auto& [body, position] : carried) {
        body->SetPosition(position);
        body->SetVelocity(Vec3(0.0f));
    }
}

TEST(CourseSafetyNetTest, AFigureLyingStillOnARedBlockIsPutBackWhereItLastStood) {
    // A red block beside the start, 1 m tall: a figure lying on top cannot swipe off it.
    FigureRun run(
        FigureRunOptions{.safetyNet = true,
                         .extra = {{{"name", "RedBlock"},
                                    {"tag", "NoJump"},
                                    {"position", {-6, 0.5, 0}},
                                    {"components", {{{"type", "BoxCollider"}, {"size", {3, 1, 8}}}}}}}});
    CourseSafetyNet& net = *run.Find("Player").GetComponent<CourseSafetyNet>();
    run.manager().Play();
    run.Seconds(2.0);
    ASSERT_TRUE(run.manager().GetIsGrounded());
    const float stoodAt = run.Body(c_hips).position().x;
    run.Seconds(net.m_stuckSeconds + 1.0f);
    EXPECT_EQ(net.catches(), 0) << "a figure lying still on ground is left alone";

    Carry(run, Vec3(-6 - stoodAt, 1.2f, 0));  // dropped onto the block
    run.Seconds(1.5);
    ASSERT_FALSE(run.manager().GetIsGrounded()) << "the block is no ground";
    ASSERT_GT(run.Body(c_hips).position().y, 1.0f) << "the figure lies on the block";
    ASSERT_EQ(net.catches(), 0) << "not at once";
    for (int i = 0; i < 200 && net.catches() == 0; ++i)
        run.Seconds(0.02);
    ASSERT_EQ(net.catches(), 1) << "the figure was left lying on the block";

    run.Seconds(2.0);
    EXPECT_NEAR(run.Body(c_hips).position().x, stoodAt, 1.5f) << "put back where it last stood";
    EXPECT_TRUE(run.manager().GetIsGrounded()) << "and can be swiped again";
    EXPECT_EQ(run.manager().GetJumps(), 0);
    EXPECT_FALSE(run.manager().IsWaiting()) << "the level is still being played";
}

// The red block, a trampoline beside the start and the net, for the cases below.
FigureRunOptions BlockAndTrampoline() {
    return FigureRunOptions{.safetyNet = true,
                            .extra = {{{"name", "RedBlock"},
                                       {"tag", "NoJump"},
                                       {"position", {-6, 0.5, 0}},
                                       {"components", {{{"type", "BoxCollider"}, {"size", {3, 1, 8}}}}}},
                                      {{"name", "Trampoline"},
                                       {"tag", "Batut"},
                                       {"position", {-14, 0.25, 0}},
                                       {"components", {{{"type", "BoxCollider"}, {"size", {3, 0.5f, 8}}}}}}}};
}

// Steps until the net catches the figure or `seconds` pass; the seconds it took.
float UntilCaught(FigureRun& run, const CourseSafetyNet& net, float seconds) {
    const int before = net.catches();
    float waited = 0;
    while (net.catches() == before && waited < seconds) {
        run.Seconds(0.02);
        waited += 0.02f;
    }
    return waited;
}

// A figure grounded with its pelvis just short of a ledge's edge is not put back there: it would
// slip off the same edge again. It goes back onto the ground that holds, and stays there.
TEST(CourseSafetyNetTest, AFigureStandingAtALedgesEdgeIsPutBackOntoTheGroundThatHolds) {
    FigureRun run(FigureRunOptions{.safetyNet = true});
    CourseSafetyNet& net = *run.Find("Player").GetComponent<CourseSafetyNet>();
    run.manager().Play();
    run.Seconds(2.0);
    ASSERT_TRUE(run.manager().GetIsGrounded());
    // Set down with the pelvis 0.15 m short of the floor's end (x = 20), held there while it is
    // grounded, as a landing figure is for a moment before it slips over.
    for (int i = 0; i < 10; ++i) {
        Carry(run, Vec3(19.85f - run.Body(c_hips).position().x, 0, 0));
        run.Seconds(0.02);
    }
    ASSERT_TRUE(run.manager().GetIsGrounded()) << "the figure never stood at the edge";
    // Then it goes over the edge and falls.
    Carry(run, Vec3(4, 0, 0));
    UntilCaught(run, net, 6.0f);
    ASSERT_EQ(net.catches(), 1);
    EXPECT_LT(run.Body(c_hips).position().x, 19.6f) << "put back on the ground that holds, off the edge";
    run.Seconds(3.0);
    EXPECT_EQ(net.catches(), 1) << "it stays on the floor instead of slipping off again";
    EXPECT_TRUE(run.manager().GetIsGrounded());
}

// A figure on the red block is put back after m_stuckSeconds of lying still there, not twice as
// long; once the level is complete it is left lying.
TEST(CourseSafetyNetTest, TheStuckRuleWaitsItsTimeAndEndsWithTheLevel) {
    for (const bool completed : {false, true}) {
        SCOPED_TRACE(completed ? "level completed" : "in play");
        FigureRun run(BlockAndTrampoline());
        CourseSafetyNet& net = *run.Find("Player").GetComponent<CourseSafetyNet>();
        run.manager().Play();
        run.Seconds(2.0);
        const float stoodAt = run.Body(c_hips).position().x;
        // The completion flag alone, without the waiting that comes with it: the net ends its
        // stuck rule on completion itself, not only through its waiting guard.
        if (completed) run.manager().m_isLevelCompleted = true;
        Carry(run, Vec3(-6 - stoodAt, 1.2f, 0));
        // Falling 1.2 m and settling take well under a second; then the stuck time runs.
        const float waited = UntilCaught(run, net, 3.0f * net.m_stuckSeconds);
        if (completed) {
            EXPECT_EQ(net.catches(), 0) << "a completed level leaves the figure where it lies";
        } else {
            EXPECT_EQ(net.catches(), 1);
            EXPECT_GE(waited, net.m_stuckSeconds);
            EXPECT_LE(waited, net.m_stuckSeconds + 1.0f);
        }
    }
}

// A trampoline is never the place a figure is put back above: it would throw the figure again.
TEST(CourseSafetyNetTest, ATrampolineIsNeverRememberedAsTheLastStand) {
    FigureRun run(BlockAndTrampoline());
    CourseSafetyNet& net = *run.Find("Player").GetComponent<CourseSafetyNet>();
    run.manager().Play();
    run.Seconds(2.0);
    ASSERT_TRUE(run.manager().GetIsGrounded());
    const float stoodAt = run.Body(c_hips).position().x;
    // Set down on the trampoline, where it touches (and is thrown)...
    Carry(run, Vec3(-14 - stoodAt, 0.6f, 0));
    bool touched = false;
    for (int i = 0; i < 40; ++i) {
        run.Seconds(0.02);
        touched = touched || run.manager().GetIsGrounded();
    }
    ASSERT_TRUE(touched) << "the figure never touched the trampoline";
    // ...then carried off the course's end, where it falls.
    Carry(run, Vec3(34 - run.Body(c_hips).position().x, 0, 0));
    UntilCaught(run, net, 6.0f);
    ASSERT_EQ(net.catches(), 1);
    EXPECT_NEAR(run.Body(c_hips).position().x, stoodAt, 1.0f) << "put back where it stood on firm ground";
}

}  // namespace
}  // namespace vx
