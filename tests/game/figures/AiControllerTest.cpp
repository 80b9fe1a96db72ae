// The rival: frozen until play, the direction it adopts from steering zones while grounded, its
// push (scaled by the player's jump factor, no jump counted), and its push timer.

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "game/AiTrigger.h"
#include "game/figures/FigureRun.h"

namespace vx {
namespace {

using test_support::CrumblingGround;
using test_support::FigureRun;
using test_support::FigureRunOptions;
using test_support::Near;

constexpr const char* c_hips = "Rival/Ragdoll/root/hips";
constexpr const char* c_head = "Rival/Ragdoll/root/hips/spine2/head";

// Lets a test hand the zone to OnTriggerStay1 itself, without moving the rival into it. The run
// must contain a "Zone" object with a collider, as the result is dereferenced unchecked.
Collider& Zone(FigureRun& run) {
    return *run.Find("Zone").GetComponent<Collider>();
}

TEST(AiControllerTest, AdoptsAZonesDirectionOnlyWhileGrounded) {
    FigureRun run(FigureRunOptions{.rival = true});
    AiController& rival = run.rival();
    EXPECT_EQ(run.Body(c_hips).constraints(), RigidbodyConstraints::FreezeAll);

    // The flag is set by hand and no time passes in this test, so no contact can change it between
    // the calls.
    rival.m_isGrounded = false;
    rival.OnTriggerStay1(Zone(run));
    EXPECT_TRUE(Near(rival.normJumpVector, Vec3(0.0f))) << "airborne in a zone";

    rival.m_isGrounded = true;
    rival.OnTriggerStay1(Zone(run));
    EXPECT_TRUE(Near(rival.normJumpVector, {0.6f, 0.8f, 0}));

    // The rival is still grounded here, so the zero vector replaces the direction adopted above
    // instead of being ignored.
    run.Find("Zone").GetComponent<AiTrigger>()->m_jumpVector = {0, 0};
    rival.OnTriggerStay1(Zone(run));
    EXPECT_TRUE(Near(rival.normJumpVector, Vec3(0.0f))) << "a zero zone stops the pushes";
}

TEST(AiControllerTest, PushesOnlyWhenGroundedAndPlayingWithThePlayersJumpFactor) {
    struct Case {
        const char* what;
        bool play, grounded;
        float jumpPower;
        bool pushes;
    };
    for (const Case& c :
         {Case{"before play", false, true, 1.0f, false}, Case{"in the air", true, false, 1.0f, false},
          Case{"grounded", true, true, 1.0f, true}, Case{"factor 1.5", true, true, 1.5f, true}}) {
        SCOPED_TRACE(c.what);
        FigureRun run(FigureRunOptions{.rival = true, .saved = {{"jump_power", c.jumpPower}}});
        if (c.play) run.manager().Play();
        run.Seconds(0.1);
        // Read after the 0.1 s, since a rival released by play may already be moving; a refused
        // push must leave exactly this velocity.
        const Vec3 before = run.Body(c_hips).velocity();
        // Set after the last step, so that real contacts don't overwrite the case's value before
        // the push.
        run.rival().m_isGrounded = c.grounded;
        run.rival().Push({0.6f, 0.8f, 0});
        // The direction {0.6, 0.8, 0} has length 1 and the push gives 27 m/s along it: 27 * 0.6 =
        // 16.2 and 27 * 0.8 = 21.6. With factor 1.5 the hips get {24.3, 32.4, 0} and the head a
        // fifth of that, {4.86, 6.48, 0}.
        const Vec3 expected = Vec3(16.2f, 21.6f, 0) * c.jumpPower;
        EXPECT_TRUE(Near(run.Body(c_hips).velocity(), c.pushes ? expected : before));
        if (c.pushes) {
            EXPECT_TRUE(Near(run.Body(c_head).velocity(), expected / 5.0f));
        }
        EXPECT_EQ(run.manager().GetJumps(), 0) << "the rival's pushes are not the player's jumps";
    }
}

TEST(AiControllerTest, ThePushTimerStartsAtPlayAndKeepsRunning) {
    FigureRun run(FigureRunOptions{.rival = true});
    run.Seconds(3);
    EXPECT_FALSE(run.rival().PushPending()) << "no timer before play";
    run.manager().Play();
    EXPECT_TRUE(run.rival().PushPending());
    run.Seconds(5);
    EXPECT_TRUE(run.rival().PushPending());
    EXPECT_TRUE(Near(run.rival().normJumpVector, Vec3(0.0f))) << "never in a zone, so never a direction";
}

// The slab is 1 high and centred at y -0.5, so its top lies at y 0. It spans x from 1 to 5 and z
// from -3 to 0, which leaves part of the rival on the floor beside it.
TEST(AiControllerTest, ARivalRestingAcrossTwoPiecesOfGroundStaysGroundedWhenOneContactEnds) {
    // A slab flush with the floor under the rival, as the player's figure has in its own test.
    FigureRun run(FigureRunOptions{
        .rival = true,
        .extra = {{{"name", "Slab"},
                   {"position", {3, -0.5, -1.5}},
                   {"components",
                    {{{"type", "BoxCollider"}, {"size", {4, 1, 3}}}, {{"type", "CrumblingGround"}}}}}}});
    // The switch is static and outlives a run, so it is set explicitly here and armed below for a
    // single 0.02 s step.
    CrumblingGround::s_armed = false;
    run.manager().Play();
    run.Seconds(3.0);  // never in a zone, the released rival heaps on the floor and the slab
    ASSERT_TRUE(run.rival().m_isGrounded);
    const Vec3 rest = run.Body(c_hips).position();
    GameObject& slab = run.Find("Slab");

    CrumblingGround::s_armed = true;
    run.Seconds(0.02);
    CrumblingGround::s_armed = false;
    ASSERT_FALSE(slab.activeSelf());
    EXPECT_TRUE(Near(run.Body(c_hips).position(), rest, 0.02f)) << "the rival still lies on the floor";
    EXPECT_TRUE(run.rival().m_isGrounded) << "the slab's contacts ended; the floor's remain";
    // The push is the practical proof of the flag: had the slab's end cleared it, the velocity
    // would not change to the full 27 m/s.
    run.rival().Push({0.6f, 0.8f, 0});
    EXPECT_TRUE(Near(run.Body(c_hips).velocity(), {16.2f, 21.6f, 0})) << "the resting rival pushes off";

    run.Seconds(0.3);
    EXPECT_FALSE(run.rival().m_isGrounded) << "off the ground, the last contact's end clears the flag";
}

}  // namespace
}  // namespace vx
