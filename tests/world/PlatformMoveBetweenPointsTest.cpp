#include "world/PlatformMoveBetweenPoints.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/physics/Rigidbody.h"
#include "support/ErrorLogListener.h"
#include "world/WorldScene.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::WorldScene;

// One segment of 5 s is 250 steps of 0.02 s; the segment ends on the first step whose progress
// is past 1, so timings below allow a few steps.
constexpr float c_stepSlack = 0.1f;

struct Sample {
    double t;
    Vec3 position;
    bool forward;
};

Json Point(const std::string& name, Vec3 p) {
    return {{"name", name}, {"position", {p.x, p.y, p.z}}};
}

/// Three waypoints p0 (0,0,0), p1 (10,0,0), p2 (10,10,0) and a platform with `fields`.
Json PlatformScene(Json fields) {
    Json platform = {{"type", "PlatformMoveBetweenPoints"},
                     {"m_movedRigidbogy", "Platform"},
                     {"MovePoints", {"Points/P0", "Points/P1", "Points/P2"}},
                     {"Triggers", {"Gate#ST_TriggerCheck"}}};
    platform.update(fields);
    return Json::array(
        {{{"name", "Points"},
          {"children", {Point("P0", {0, 0, 0}), Point("P1", {10, 0, 0}), Point("P2", {10, 10, 0})}}},
         {{"name", "Gate"}, {"components", {{{"type", "ST_TriggerCheck"}}}}},
         {{"name", "Platform"},
          {"components", {{{"type", "Rigidbody"}}, {{"type", "BoxCollider"}}, platform}}}});
}

class PlatformRun {
public:
    explicit PlatformRun(const Json& fields) : m_scene(PlatformScene(fields)) {
        EXPECT_TRUE(m_scene.Start());
        GameObject* platform = m_scene.Find("Platform");
        m_platform = platform->GetComponent<PlatformMoveBetweenPoints>();
        m_body = platform->GetComponent<Rigidbody>();
        m_body->SetIsKinematic(true);
    }
    PlatformMoveBetweenPoints& platform() { return *m_platform; }
    ST_TriggerCheck& gate() { return *m_scene.Find("Gate")->GetComponent<ST_TriggerCheck>(); }
    /// Where the physics step has put the platform's body.
    Vec3 Position() const { return m_body->position(); }

    /// Runs `seconds` and returns one sample per physics step.
    std::vector<Sample> Run(double seconds) {
        std::vector<Sample> out;
        for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) {
            m_scene.Steps(1);
            m_steps += 1;
            out.push_back({m_steps * 0.02, Position(), m_platform->MoveForwardDirection});
        }
        return out;
    }

private:
    WorldScene m_scene;
    PlatformMoveBetweenPoints* m_platform = nullptr;
    Rigidbody* m_body = nullptr;
    int m_steps = 0;
};

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(PlatformMoveBetweenPointsTest, PingPongGoesOutInTenSecondsAndBackInTen) {
    PlatformRun run(Json{{"LoopMode", 1}});
    auto samples = run.Run(25);

    size_t turnBack = 0, turnForward = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1].forward && !samples[i].forward && !turnBack) turnBack = i;
        if (!samples[i - 1].forward && samples[i].forward && !turnForward) turnForward = i;
    }
    ASSERT_GT(turnBack, 0u);
    ASSERT_GT(turnForward, turnBack);

    // Out: through p1 at 5 s to p2 at 10 s.
    ExpectNear(samples[249].position, {10, 0, 0}, 0.1f);
    EXPECT_NEAR(samples[turnBack].t, 10.0, c_stepSlack);
    // The turning step already moves back from p2 by one step of travel.
    ExpectNear(samples[turnBack].position, {10, 10 - 10 * 0.004f, 0}, 1e-3f);
    ExpectNear(samples[turnBack - 1].position, {10, 10, 0}, 0.05f);

    // Back: through p1 at 15 s to p0 at 20 s, where the turning step holds it at p0.
    ExpectNear(samples[turnBack + 250].position, {10, 0, 0}, 0.1f);
    EXPECT_NEAR(samples[turnForward].t, 20.0, 2 * c_stepSlack);
    ExpectNear(samples[turnForward].position, {0, 0, 0}, 1e-4f);
    EXPECT_GT(samples[turnForward + 1].position.x, 0.0f);
}

TEST(PlatformMoveBetweenPointsTest, CircleClosesTheLoopInFifteenSeconds) {
    PlatformRun run(Json{{"LoopMode", 2}});
    auto samples = run.Run(16);
    ExpectNear(samples[499].position, {10, 10, 0}, 0.1f);
    // The closing segment runs straight from p2 back to p0, also in 5 s.
    ExpectNear(samples[624].position, {5, 5, 0}, 0.1f);
    ExpectNear(samples[749].position, {0, 0, 0}, 0.1f);
    EXPECT_EQ(run.platform().TargetPointNum, 1);
    EXPECT_GT(samples.back().position.x, 0.5f);
    EXPECT_EQ(samples.back().position.y, 0.0f);
}

TEST(PlatformMoveBetweenPointsTest, RepeatJumpsFromTheLastPointToTheFirstInOneStep) {
    PlatformRun run(Json{{"LoopMode", 3}});
    auto samples = run.Run(12);
    size_t jump = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        float moved = glm::length(samples[i].position - samples[i - 1].position);
        if (moved > 1.0f) {
            EXPECT_EQ(jump, 0u) << "a second jump at " << samples[i].t;
            jump = i;
        } else {
            EXPECT_LE(moved, 10 * 0.004f + 1e-4f);
        }
    }
    ASSERT_GT(jump, 0u);
    EXPECT_NEAR(samples[jump].t, 10.0, c_stepSlack);
    ExpectNear(samples[jump - 1].position, {10, 10, 0}, 0.05f);
    ExpectNear(samples[jump].position, {0, 0, 0}, 1e-4f);
}

TEST(PlatformMoveBetweenPointsTest, NoneWaitingForATriggerJumpsToWhereTheTravelHasGot) {
    struct Case {
        double enterAt;
        Vec3 expected;
    };
    for (Case c : {Case{7.5, {10, 5, 0}}, Case{30.0, {10, 10, 0}}}) {
        SCOPED_TRACE(c.enterAt);
        PlatformRun run(Json{{"LoopMode", 0}, {"IsWorking", false}});
        run.Run(c.enterAt - 0.02);
        EXPECT_EQ(run.Position(), Vec3(0, 0, 0)) << "no move while waiting";
        run.gate().IsTriggerEnter = true;
        run.Run(0.02);
        EXPECT_TRUE(run.platform().IsWorking);
        ExpectNear(run.Position(), c.expected, 0.1f);
    }
}

TEST(PlatformMoveBetweenPointsTest, NoneStaysAtTheLastPoint) {
    PlatformRun run(Json{{"LoopMode", 0}});
    auto samples = run.Run(20);
    ExpectNear(samples[520].position, {10, 10, 0}, 1e-4f);
    ExpectNear(samples.back().position, {10, 10, 0}, 1e-4f);
}

TEST(PlatformMoveBetweenPointsTest, PingPongByStepRestsAtEveryPoint) {
    // Without an entered trigger it makes one segment and stops for good.
    PlatformRun alone(Json{{"LoopMode", 4}});
    auto samples = alone.Run(30);
    ExpectNear(samples[248].position, {10, 0, 0}, 0.1f);
    EXPECT_FALSE(alone.platform().IsWorking);
    ExpectNear(samples.back().position, samples[252].position, 0.0f);
    ExpectNear(samples.back().position, {10, 0, 0}, 0.1f);

    // An entered trigger switches it on again after a rest of one step at each point.
    PlatformRun triggered(Json{{"LoopMode", 4}});
    triggered.gate().IsTriggerEnter = true;
    samples = triggered.Run(12);
    // At 12 s it has rested twice and is 2 s of travel back from p2.
    EXPECT_FALSE(samples.back().forward);
    ExpectNear(samples.back().position, {10, 6, 0}, 0.1f);
}

TEST(PlatformMoveBetweenPointsTest, StartPointAndMarkersAreReadWhenTheSceneStarts) {
    PlatformRun run(Json{{"StartPoint", 1}, {"LoopMode", 0}});
    auto samples = run.Run(0.02);
    EXPECT_EQ(run.platform().TargetPointNum, 2);
    ExpectNear(samples[0].position, {10, 0.04f, 0}, 1e-4f);
}

TEST(PlatformMoveBetweenPointsTest, ABrokenWaypointListIsLoggedAndThePlatformStays) {
    struct Case {
        const char* what;
        Json fields;
    };
    for (const Case& c : {Case{"one point", {{"MovePoints", {"Points/P0"}}}},
                          Case{"start at the last point", {{"StartPoint", 2}}},
                          Case{"a missing point", {{"MovePoints", {"Points/P0", nullptr}}}}}) {
        test_support::ExpectErrorLog("PlatformMoveBetweenPoints on 'Platform'");
        SCOPED_TRACE(c.what);
        LogCapture::StartRecording();
        PlatformRun run(c.fields);
        auto samples = run.Run(1);
        auto lines = LogCapture::Recorded();
        LogCapture::StopRecording();
        EXPECT_EQ(samples.back().position, Vec3(0, 0, 0));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("PlatformMoveBetweenPoints on 'Platform'"), std::string::npos) << lines[0];
    }
}

}  // namespace
}  // namespace vx
