#include "ui/CoinsCounter.h"

#include <gtest/gtest.h>

#include "core/SaveData.h"
#include "game/PlayerController.h"
#include "ui/MenuRun.h"

namespace vx {
namespace {

using test_support::MenuRun;

TEST(CoinsCounterTest, EachCoinTakenCountsAtOnceWithAPopAndIsNotCountedTwiceOnceBanked) {
    MenuRun run;
    run.Start(1);
    SaveData::SetCoins(5);
    run.Frames(20);
    EXPECT_EQ(run.Label("Hud/Coins/Amount"), "5");
    run.PressButton("OnClickPlay");
    run.manager().AddCoin();
    run.Frames(1);
    EXPECT_EQ(run.Label("Hud/Coins/Amount"), "6") << "the balance and this level's coins";
    float biggest = 0;
    for (int frame = 0; frame < 20; ++frame) {
        biggest = std::max(biggest, run.Ui("Hud/Coins").transform().localScale().x);
        run.Frames(1);
    }
    EXPECT_GT(biggest, 1.2f) << "the counter pops";
    EXPECT_NEAR(run.Ui("Hud/Coins").transform().localScale().x, 1.0f, 1e-4f);

    run.manager().SetLevelCompleted();
    run.Frames(1);
    ASSERT_TRUE(run.PressButton("ButtonX1"));
    run.Frames(2);
    EXPECT_EQ(SaveData::Coins(), 6);
    EXPECT_EQ(run.Label("Hud/Coins/Amount"), "6") << "the next level starts from the banked balance";
}

TEST(CoinsCounterTest, ASwipeInTheAirBringsUpTheCueForAMoment) {
    MenuRun run;
    run.Start(1);
    run.PressButton("OnClickPlay");
    run.Frames(1);
    GameObject& cue = run.Ui("InGame/AirCue");
    EXPECT_FALSE(cue.activeSelf());
    ASSERT_TRUE(*PlayerController::s_onSwipeInAir) << "the in-game menu listens while it is shown";
    (*PlayerController::s_onSwipeInAir)();
    run.Frames(1);
    EXPECT_TRUE(cue.activeSelf());
    run.Seconds(1.0);
    EXPECT_FALSE(cue.activeSelf());
}

}  // namespace
}  // namespace vx
