// The race against the rival, with the shipped ragdolls thrown through the finish: whoever gets
// there first wins; the rival's arrival neither completes the level nor takes a coin, and only a
// race the player won earns the bonus.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/Coin.h"
#include "game/RivalRace.h"
#include "game/figures/FigureRun.h"

namespace vx {
namespace {

using test_support::FigureRun;
using test_support::FigureRunOptions;
using Outcome = RivalRace::Outcome;

constexpr float c_finishX = -30.0f;

// Moves a whole ragdoll so that its pelvis is at `pelvis`, then gives every body `velocity`.
void Throw(const std::vector<Ref<Rigidbody>>& bodies, Rigidbody& pelvisBody, const Vec3& pelvis,
           const Vec3& velocity) {
    const Vec3 shift = pelvis - pelvisBody.position();
    std::vector<std::pair<Rigidbody*, Vec3>> targets;
    for (const Ref<Rigidbody>& ref : bodies)
        if (Rigidbody* body = ref.Get()) targets.emplace_back(body, body->position() + shift);
    for (auto& [body, position] : targets) {
        body->SetPosition(position);
        body->SetVelocity(velocity);
        body->SetAngularVelocity(Vec3(0.0f));
    }
}

// Throws the figure from 2 m before the finish through it, at the figure's own depth, and lets it fly.
void ThroughTheFinish(FigureRun& run, bool rival) {
    if (rival) {
        AiController& ai = run.rival();
        Throw(ai.m_ragdollRigidbody, *ai.m_pelvisRigidbody, {c_finishX + 2.5f, 1.0f, -1.5f}, {-8, 0, 0});
    } else {
        PlayerController& player = run.player();
        Throw(player.m_ragdollRigidbody, *player.m_pelvisRigidbody, {c_finishX + 2.5f, 1.0f, 0}, {-8, 0, 0});
    }
    run.Seconds(0.8);
}

FigureRunOptions RaceLevel() {
    // A coin just before the finish at the rival's depth, on the rival's way in.
    return FigureRunOptions{.rival = true,
                            .rivalRace = true,
                            .extra = {{{"name", "Coin"},
                                       {"template", "templates/course/Coin.json"},
                                       {"position", {c_finishX + 1.2, 1.0, -1.5}}}},
                            .finishX = c_finishX};
}

TEST(RivalRaceTest, ThePlayerFirstWinsTheBonus) {
    FigureRun run(RaceLevel());
    RivalRace& race = *RivalRace::Instance;
    run.manager().Play();
    run.Seconds(1.2);
    ThroughTheFinish(run, false);
    ASSERT_TRUE(run.manager().IsLevelCompleted());
    EXPECT_EQ(race.outcome(), Outcome::PlayerFirst);
    EXPECT_EQ(race.Bonus(), RivalRace::c_defaultBonusCoins);

    ThroughTheFinish(run, true);
    EXPECT_EQ(race.outcome(), Outcome::PlayerFirst) << "the rival arriving later changes nothing";
}

TEST(RivalRaceTest, TheRivalFirstWinsButTakesNoCoinAndDoesNotFinishTheLevel) {
    FigureRun run(RaceLevel());
    RivalRace& race = *RivalRace::Instance;
    run.manager().Play();
    run.Seconds(1.2);
    ThroughTheFinish(run, true);
    EXPECT_EQ(race.outcome(), Outcome::RivalFirst);
    EXPECT_FALSE(run.manager().IsLevelCompleted()) << "the level goes on";
    EXPECT_FALSE(run.manager().IsWaiting());
    EXPECT_EQ(run.manager().GetCoins(), 0);
    EXPECT_FALSE(run.Find("Coin").GetComponent<Coin>()->m_isUsed) << "the rival passed the coin by";

    ThroughTheFinish(run, false);
    EXPECT_TRUE(run.manager().IsLevelCompleted()) << "the player still finishes the level";
    EXPECT_EQ(race.outcome(), Outcome::RivalFirst);
    EXPECT_EQ(race.Bonus(), 0);
}

TEST(RivalRaceTest, TheRivalAtTheFinishBeforePlayDecidesNothing) {
    FigureRun run(RaceLevel());
    RivalRace::Instance->OnRivalAtFinish();
    EXPECT_EQ(RivalRace::Instance->outcome(), Outcome::Open);
}

}  // namespace
}  // namespace vx
