/*
 * Checks what finishing a level pays, when it is banked and where the game goes next. Most tests
 * reach the card through FinishWithCoins, press ButtonX1 for the plain payout or ButtonX2 for the
 * doubled one, and compare the saved balance with the 5 coins banked before. The result of a video
 * is queued in run.ads before the press that asks for it. The other tests follow the timing of the
 * card, stars, confetti and messages, and the return to level 1 after the last level.
 */
#include "ui/MenuComplete.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/Rewards.h"
#include "core/SaveData.h"
#include "engine/ui/RectTransform.h"
#include "ui/CompleteRewards.h"
#include "ui/MenuRun.h"
#include "ui/UiConfetti.h"
#include "ui/UiToast.h"

namespace vx {
namespace {

using test_support::MenuRun;
using Outcome = ScriptedVideoAds::Outcome;

// Plays level 1 of a fresh run, collects `coins` and reaches the finish with 5 coins banked before.
// The card pays the coins alone unless `withRewards` keeps the shipped stars and bonuses on it.
void FinishWithCoins(MenuRun& run, int coins, bool withRewards = false) {
    run.Start(1);
    SaveData::SetCoins(5);
    // The canvas exists only once Start has loaded the scene, and the flag has to be set before
    // completion opens the card that reads it.
    run.canvas().m_menuComplete->m_showRewards = withRewards;
    run.PressButton("OnClickPlay");
    for (int i = 0; i < coins; ++i)
        run.manager().AddCoin();
    run.manager().SetLevelCompleted();
    run.Frames(1);  // the menu starts in the frame after it is first shown
}

TEST(MenuCompleteTest, ShowsTheCoinsOnceAndTwiceAndTheFirstButtonBanksThemAndGoesOn) {
    // With 7 coins the card shows 7 and 14 and the balance becomes 12. With none it shows 0 twice,
    // and the button must still go on to the next level with the balance left at 5.
    for (int coins : {7, 0}) {
        SCOPED_TRACE(coins);
        MenuRun run;
        FinishWithCoins(run, coins);
        EXPECT_EQ(run.Label("Complete/Card/Face/X1/Face/Amount"), std::to_string(coins));
        EXPECT_EQ(run.Label("Complete/Card/Face/X2/Face/Amount"), std::to_string(2 * coins));
        ASSERT_TRUE(run.PressButton("ButtonX1"));
        // The result is not checked, as the button may refuse the tap or ignore it. What counts is
        // the balance: for 7 coins 12, not 19.
        run.PressButton("ButtonX1");  // a second tap before the next level loads
        EXPECT_EQ(SaveData::Coins(), 5 + coins) << "banked once";
        run.Frames(1);
        EXPECT_EQ(run.app().activeSceneIndex(), 2);
    }
}

TEST(MenuCompleteTest, TheSecondButtonDoublesOnlyAfterAFullyWatchedVideo) {
    struct Case {
        const char* name;
        Outcome outcome;
        // The balance and the scene expected 1.5 s after the first press. Only the watched video
        // pays, 5 + 2 * 7 = 19, and moves on to scene 2.
        int balance;
        int scene;
    };
    const Case cases[] = {
        {"watched", Outcome::Finished, 5 + 14, 2},
        {"closed early", Outcome::Skipped, 5, 1},
        {"failed", Outcome::Failed, 5, 1},
        {"not ready", Outcome::NotReady, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run;
        FinishWithCoins(run, 7);
        run.ads->Queue(c.outcome);
        ASSERT_TRUE(run.PressButton("ButtonX2"));
        // If this tap paid as well, the balance would be 5 + 14 + 14 = 33 instead of 19.
        if (c.outcome == Outcome::Finished) run.PressButton("ButtonX2");  // a second tap while it runs
        run.Seconds(1.5);
        EXPECT_EQ(SaveData::Coins(), c.balance);
        EXPECT_EQ(run.app().activeSceneIndex(), c.scene);
        // A video that paid nothing must leave the claim whole: the balance is still 5, and a
        // watched video on the second try brings the full 14.
        if (c.scene == 1) {
            EXPECT_TRUE(run.Ui("Complete").activeSelf()) << "the menu stays";
            run.ads->Queue(Outcome::Finished);
            ASSERT_TRUE(run.PressButton("ButtonX2")) << "and can be used again";
            run.Seconds(1.5);
            EXPECT_EQ(SaveData::Coins(), 5 + 14);
            EXPECT_EQ(run.app().activeSceneIndex(), 2);
        }
    }
}

TEST(MenuCompleteTest, TheShippedCardShowsTheStarsOneByOneAndPaysTheBonusesOnceForNewStars) {
    MenuRun run;
    FinishWithCoins(run, 4, true);  // 0 jumps, and the run's scenes have no par: three stars
    // The level bonus of level 1 is 10, as the bonus line further down shows, so the card pays 14
    // plus three times the coins for a new star.
    const int whole = 4 + Rewards::LevelBonus(1) + 3 * Rewards::c_coinsPerNewStar;
    EXPECT_EQ(run.Label("Complete/Card/Face/X1/Face/Amount"), std::to_string(whole));
    EXPECT_EQ(run.Label("Complete/Card/Face/X2/Face/Amount"), std::to_string(2 * whole));
    ASSERT_TRUE(CompleteRewards::Instance);
    EXPECT_EQ(CompleteRewards::Instance->StarsShown(), 0) << "the stars wait for the card";
    // The card is in place about 1.6 s after completion, so at 1.8 s there has been time for the
    // first star only. One second later all three are on.
    run.Seconds(1.8);
    EXPECT_EQ(CompleteRewards::Instance->StarsShown(), 1) << "then come one by one";
    run.Seconds(1.0);
    EXPECT_EQ(CompleteRewards::Instance->StarsShown(), 3);
    for (const char* star : {"Star1", "Star2", "Star3"})
        EXPECT_TRUE(run.Ui(std::string("Complete/Card/Face/Stars/") + star + "/Fill").activeSelf()) << star;
    ASSERT_TRUE(run.PressButton("ButtonX1"));
    EXPECT_EQ(SaveData::Coins(), 5 + whole);
    // The stored best is what makes the stars old in the second run below.
    EXPECT_EQ(Rewards::BestStars(1), 3);

    // The same level again: its stars are no longer new; a bonus of the run rides on the claim.
    run.Start(1);
    // Start keeps the data folder, so the balance and the three best stars carry over. This run
    // pays 1 + 10 = 11, with no part for stars.
    run.PressButton("OnClickPlay");
    run.manager().AddCoin();
    run.manager().SetLevelCompleted();
    run.Frames(1);
    EXPECT_EQ(run.Label("Complete/Card/Face/X1/Face/Amount"), std::to_string(1 + Rewards::LevelBonus(1)));
    // The bonus joins a claim that is already on the card. The label must go from 11 to 26 without
    // a frame in between, and the bonus has to come before the press that banks the claim.
    CompleteRewards::Instance->AddBonus(15, "RIVAL");
    EXPECT_EQ(run.Label("Complete/Card/Face/X1/Face/Amount"),
              std::to_string(1 + Rewards::LevelBonus(1) + 15));
    EXPECT_EQ(run.Label("Complete/Card/Face/Bonus"), "+1 COIN \u00b7 +10 LEVEL \u00b7 +15 RIVAL");
    ASSERT_TRUE(run.PressButton("ButtonX1"));
    EXPECT_EQ(SaveData::Coins(), 5 + whole + 1 + Rewards::LevelBonus(1) + 15);
}

// The card's place on the screen: the middle of its rectangle, in pixels.
float CardHeight(MenuRun& run) {
    // y and w are the lower and upper edges, measured up from the bottom of the screen, so a
    // negative middle means that the card is below it.
    const Vec4 r = run.Ui("Complete/Card").GetComponent<RectTransform>()->ScreenRect();
    return (r.y + r.w) * 0.5f;
}

TEST(MenuCompleteTest, TheCardComesInAboutASecondAfterTheCelebrationBegins) {
    MenuRun run;
    run.Start(1);
    run.PressButton("OnClickPlay");
    run.manager().SetLevelCompleted();
    run.Frames(1);
    ASSERT_TRUE(run.Ui("Complete").activeSelf()) << "the menu opens at completion";
    ASSERT_TRUE(UiConfetti::Instance);
    EXPECT_GT(UiConfetti::Instance->PieceCount(), 20u) << "confetti flies at once";
    // With the one frame above, the checks fall at 0.92 s, 1.62 s and 3.62 s after completion:
    // card still out, card in place, confetti over.
    run.Seconds(0.9);
    EXPECT_LT(CardHeight(run), 0.0f) << "the card still waits below the screen";
    run.Seconds(0.7);
    EXPECT_GT(CardHeight(run), 0.0f) << "and then stands in its place";
    EXPECT_NEAR(run.Ui("Complete/Card").transform().localPosition().y, 0.0f, 1e-3f);
    run.Seconds(2.0);
    EXPECT_EQ(UiConfetti::Instance->PieceCount(), 0u) << "the confetti is gone";
}

TEST(MenuCompleteTest, AVideoThatGaveNothingSaysSo) {
    struct Case {
        Outcome outcome;
        const char* message;
    };
    for (const Case& c :
         {Case{Outcome::Skipped, UiToast::c_closedEarly}, Case{Outcome::NotReady, UiToast::c_noVideo}}) {
        MenuRun run;
        FinishWithCoins(run, 3);
        run.ads->Queue(c.outcome);
        ASSERT_TRUE(run.PressButton("ButtonX2"));
        run.Seconds(1.5);
        ASSERT_TRUE(UiToast::Instance);
        EXPECT_TRUE(UiToast::Instance->IsShowing());
        EXPECT_EQ(UiToast::Instance->current(), c.message);
        EXPECT_EQ(run.Label("Toast/Label"), c.message);
        // The message was up 1.5 s after the press and has to be gone 4.5 s after it, with no tap
        // to dismiss it.
        run.Seconds(3.0);
        EXPECT_FALSE(UiToast::Instance->IsShowing()) << "the message goes by itself";
    }
}

TEST(MenuCompleteTest, ClaimOnTheLastLevelStoresLevelOneBeforeTheMessageIsAnswered) {
    // With two levels, level 2 is the last one.
    MenuRun run(2);
    run.Start(1);
    // The first Start opens the store that this writes to; the second is then a launch with level
    // 2 saved.
    SaveData::SetLevel(2);
    run.Start(2);
    run.PressButton("OnClickPlay");
    run.manager().AddCoin();
    run.manager().SetLevelCompleted();
    // Read before any frame runs, so completion itself must store 1 and not 3. A quit at any later
    // moment then finds a level that exists.
    EXPECT_EQ(SaveData::Level(), 1) << "completing the last level saves no level the game does not have";
    run.Frames(1);
    ASSERT_TRUE(run.PressButton("ButtonX1"));
    EXPECT_EQ(SaveData::Level(), 1);
    // Only a lower bound, because the shipped bonuses come on top of the coin.
    EXPECT_GE(SaveData::Coins(), 1) << "the coins are banked all the same";
    run.Frames(2);
    ASSERT_EQ(run.app().activeSceneIndex(), 1) << "the reset comes before the message";
    EXPECT_TRUE(run.Ui("Message").activeInHierarchy());
    EXPECT_EQ(SaveData::Level(), 1) << "a quit while the message is up finds level 1";

    ASSERT_TRUE(run.PressButton("OnClickMessageOk")) << "the message that every level is done";
    run.Frames(1);
    EXPECT_EQ(run.app().activeSceneIndex(), 1);
    EXPECT_TRUE(run.Ui("Main").activeSelf());
    run.Start(1);
    EXPECT_FALSE(run.Ui("Message").activeSelf()) << "a relaunch opens level 1 without the message";
}

}  // namespace
}  // namespace vx
