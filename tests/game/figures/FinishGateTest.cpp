// The shipped finish gate completes the level wherever the figure goes through it: low along the
// floor, at mid height, just under and just over the banner, high above the gate, dropping in
// beside either post, and at the depths of the posts and of the front edge; a figure that drops
// short of it does not. The figure is the
// shipped ragdoll, moved as a whole to the start of each path and thrown along it.

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/figures/FigureRun.h"

namespace vx {
namespace {

using test_support::FigureRun;
using test_support::FigureRunOptions;

// The gate stands on the floor of the figure run, well clear of its own small finish.
const Vec3 c_gate(-15, 0, 0);
constexpr float c_gravity = 9.81f;

struct Path {
    const char* what;
    Vec3 start;     // pelvis, relative to the gate's foot
    Vec3 velocity;  // of every body of the figure
    bool completes = true;
};

// A flight toward -X from 3 m before the gate whose highest point, `height`, is over the gate's
// middle, at depth `depth`.
Path Over(const char* what, float height, float depth = 0) {
    constexpr float speed = 12, run = 3, t = run / speed;
    return {what, {run, height - 0.5f * c_gravity * t * t, depth}, {-speed, c_gravity * t, 0}};
}

// A drop from 4 m straight down at `x` across the gate.
Path Drop(const char* what, float x, bool completes = true) {
    return {what, {x, 4, 0}, {0, 0, 0}, completes};
}

// Moves the whole ragdoll so that its pelvis is at `pelvis`, every body at rest, then gives every
// body `velocity`. Bones are nested, so all targets are taken first and set parents first.
void Throw(FigureRun& run, const Vec3& pelvis, const Vec3& velocity) {
    PlayerController& player = run.player();
    const Vec3 shift = pelvis - player.m_pelvisRigidbody->position();
    std::vector<std::pair<Rigidbody*, Vec3>> targets;
    for (const Ref<Rigidbody>& ref : player.m_ragdollRigidbody)
        if (Rigidbody* body = ref.Get()) targets.emplace_back(body, body->position() + shift);
    for (auto& [body, position] : targets) {
        body->SetPosition(position);
        body->SetVelocity(velocity);
        body->SetAngularVelocity(Vec3(0.0f));
    }
}

TEST(FinishGateTest, TheLevelCompletesWhereverTheFigurePassesThroughTheGate) {
    for (const Path& path : {
             Path{"low, sliding along the floor", {3, 0.35f, 0}, {-12, 0, 0}},
             Over("at mid height", 1.5f),
             Over("just under the banner", 2.6f),
             Over("just over the banner", 4.0f),
             Over("high above the gate", 6.5f),
             Over("at the top of the finish", 8.2f),
             Over("at the posts' depth", 1.5f, -2.0f),
             Over("at the front edge", 1.5f, 2.6f),
             Drop("dropping in beside the first post", 1.0f),
             Drop("dropping in beside the second post", -1.0f),
             Drop("dropping short of the gate", 3.5f, false),
         }) {
        SCOPED_TRACE(path.what);
        FigureRun run(FigureRunOptions{.extra = {{{"name", "Gate"},
                                                  {"template", "templates/course/Finish.json"},
                                                  {"position", {c_gate.x, c_gate.y, c_gate.z}}}}});
        run.manager().Play();
        run.Seconds(1.2);  // released and carried to the start depth
        ASSERT_FALSE(run.manager().IsLevelCompleted());

        Throw(run, c_gate + path.start, path.velocity);
        for (int step = 0; step < 75 && !run.manager().IsLevelCompleted(); ++step)
            run.Seconds(0.02);
        EXPECT_EQ(run.manager().IsLevelCompleted(), path.completes)
            << "the pelvis went on to " << run.player().PelvisPosition().x << ", "
            << run.player().PelvisPosition().y;
    }
}

}  // namespace
}  // namespace vx
