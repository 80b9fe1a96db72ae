// What the player sees of the race against the rival: the message when the rival gets to the
// finish first (the level goes on), the level-complete card's ribbon and the bonus it names,
// nothing on a level without a race; and a reward whose save fails says so, also after the
// scene load that follows it.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/SaveData.h"
#include "game/RivalRace.h"
#include "platform/SqliteKeyValueStore.h"
#include "support/ErrorLogListener.h"
#include "ui/CompleteRewards.h"
#include "ui/MenuComplete.h"
#include "ui/MenuRun.h"
#include "ui/RivalRaceBanner.h"
#include "ui/UiToast.h"

namespace vx {
namespace {

using test_support::MenuRun;
using Json = nlohmann::json;

// One scene object carrying the race component with a bonus of 15. A MenuRun given this array as
// its last argument plays a level with a race, so this 15 is the number behind the "+15" label and
// the balances checked below.
const Json c_race =
    Json::array({{{"name", "Rival"}, {"components", {{{"type", "RivalRace"}, {"m_bonusCoins", 15}}}}}});

// Plays level 1 with 5 coins in the bank and collects 3.
void PlayWithCoins(MenuRun& run) {
    run.Start(1);
    // The bank is set to 5 before any coin is collected, so 5 is the baseline of the balances
    // below. The three collected coins stay out of the bank until the card's button pays them.
    SaveData::SetCoins(5);
    // A failed ASSERT in a helper ends the helper and not the test that called it, so the test
    // would carry on with the level not played.
    ASSERT_TRUE(run.PressButton("OnClickPlay"));
    for (int i = 0; i < 3; ++i)
        run.manager().AddCoin();
    run.Frames(1);
}

TEST(RivalRaceBannerTest, BeatingTheRivalIsOnTheCardAndItsBonusIsPaid) {
    // The shipped card pays its rewards with CLAIM (the bonus among them); a card that pays the
    // level's coins alone banks the bonus at once.
    for (bool cardRewards : {true, false}) {
        SCOPED_TRACE(cardRewards ? "the card's rewards" : "coins alone");
        MenuRun run(3, Json::object(), false, c_race);
        PlayWithCoins(run);
        // Chosen before the level is completed, because on a card of coins alone the bonus is
        // banked at the finish, before any button is pressed.
        run.canvas().m_menuComplete->m_showRewards = cardRewards;
        run.manager().SetLevelCompleted();
        run.Frames(3);
        ASSERT_TRUE(run.Ui("Complete/Card/Rival").activeSelf());
        EXPECT_EQ(run.Label("Complete/Card/Rival/Label"), "YOU BEAT THE RIVAL!");
        EXPECT_TRUE(run.Ui("Complete/Card/Rival/Bonus").activeSelf());
        EXPECT_EQ(run.Label("Complete/Card/Rival/Bonus/Amount"), "+15");
        int claimed = 3;
        if (cardRewards) {
            ASSERT_TRUE(CompleteRewards::Instance);
            EXPECT_EQ(CompleteRewards::Instance->claim().extraBonus, 15);
            // Read before the button is pressed, so that the amount on the card and the growth of
            // the balance are both held against the same claim.
            claimed = CompleteRewards::Instance->claim().Total();
            EXPECT_EQ(run.Label("Complete/Card/Face/X1/Face/Amount"), std::to_string(claimed));
            EXPECT_EQ(SaveData::Coins(), 5) << "paid with the claim";
        } else {
            EXPECT_EQ(SaveData::Coins(), 5 + 15) << "banked at the finish";
            // Coins alone: 3 collected and 15 bonus make 18. The finish has already moved the
            // balance from 5 to 20, so the button adds the remaining 3 and ends at 23; a bonus
            // paid again would give 38.
            claimed += 15;
        }
        run.Frames(60);
        ASSERT_TRUE(run.PressButton("ButtonX1"));
        EXPECT_EQ(SaveData::Coins(), 5 + claimed) << "once";
    }
}

TEST(RivalRaceBannerTest, TheRivalFirstIsSaidOnceAndTheLevelGoesOnWithoutABonus) {
    MenuRun run(3, Json::object(), false, c_race);
    PlayWithCoins(run);
    RivalRace::Instance->OnRivalAtFinish();
    run.Frames(1);
    EXPECT_EQ(UiToast::Instance->current(), RivalRaceBanner::c_rivalGotThereFirst);
    EXPECT_FALSE(run.manager().IsLevelCompleted());
    EXPECT_FALSE(run.manager().IsWaiting()) << "still playing";
    // A different text is put on the toast first. If the second arrival were announced too,
    // current() would go back to the rival's message.
    UiToast::Say("something else");
    RivalRace::Instance->OnRivalAtFinish();  // another of its parts
    run.Frames(1);
    EXPECT_EQ(UiToast::Instance->current(), "something else") << "said once";

    run.manager().SetLevelCompleted();
    run.Frames(2);
    EXPECT_EQ(run.Label("Complete/Card/Rival/Label"), "THE RIVAL WAS FASTER");
    EXPECT_FALSE(run.Ui("Complete/Card/Rival/Bonus").activeSelf());
    // The card's button has not been pressed, so the balance is still the starting 5.
    EXPECT_EQ(SaveData::Coins(), 5);
}

TEST(RivalRaceBannerTest, ALevelWithoutARaceShowsNoRibbon) {
    MenuRun run;
    PlayWithCoins(run);
    run.manager().SetLevelCompleted();
    run.Seconds(1.6);
    EXPECT_FALSE(run.Ui("Complete/Card/Rival").activeSelf());
}

// Saved data whose commits all fail, as on a full disk: a commit writes nothing and says so.
class FullDisk final : public KeyValueStore {
public:
    // Takes over the real store. Reads and writes go straight to it, so inside a transaction the
    // game reads back its own changes until the commit undoes them; a write outside a transaction
    // is not undone here.
    explicit FullDisk(std::unique_ptr<KeyValueStore> store) : m_store(std::move(store)) {}
    bool HasKey(std::string_view key) const override { return m_store->HasKey(key); }
    std::optional<int32_t> GetInt(std::string_view key) const override { return m_store->GetInt(key); }
    std::optional<float> GetFloat(std::string_view key) const override { return m_store->GetFloat(key); }
    std::optional<std::string> GetString(std::string_view key) const override {
        return m_store->GetString(key);
    }
    std::optional<StoreValue> Get(std::string_view key) const override { return m_store->Get(key); }
    void SetInt(std::string_view key, int32_t value) override { m_store->SetInt(key, value); }
    void SetFloat(std::string_view key, float value) override { m_store->SetFloat(key, value); }
    void SetString(std::string_view key, std::string_view value) override { m_store->SetString(key, value); }
    void DeleteKey(std::string_view key) override { m_store->DeleteKey(key); }
    void BeginTransaction() override { m_store->BeginTransaction(); }
    bool CommitTransaction() override {
        // Rolling back first closes the transaction and brings the old values back. Returning
        // false alone would leave it open, with the unsaved balance still visible to later reads.
        m_store->RollbackTransaction();
        return false;
    }
    void RollbackTransaction() override { m_store->RollbackTransaction(); }

private:
    std::unique_ptr<KeyValueStore> m_store;
};

void FillTheDisk(MenuRun& run) {
    std::string error;
    auto store = SqliteKeyValueStore::Open(run.DataDir() / "full.db", &error);
    ASSERT_TRUE(store) << error;
    // The balance is copied into the new file before the wrapper goes on, so the tests still start
    // from 5. Other keys are not carried across.
    store->SetInt("coins", SaveData::Coins());
    Services::Set<KeyValueStore>(std::make_unique<FullDisk>(std::move(store)));
}

TEST(RivalRaceBannerTest, ARewardWhoseSaveFailsSaysSo) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below capture nothing and get the run as their
        // argument.
        void (*claim)(MenuRun&);
        const char* said;
    };
    const Case cases[] = {
        {"the race's bonus on a card of coins alone",
         [](MenuRun& run) {
             // The finish itself is the failing save here, so this case presses no button.
             run.canvas().m_menuComplete->m_showRewards = false;
             run.manager().SetLevelCompleted();
             run.Frames(3);
         },
         UiToast::c_notSaved},
        {"the card's claim",
         [](MenuRun& run) {
             run.manager().SetLevelCompleted();
             run.Frames(3);
             run.PressButton("ButtonX1");
         },
         UiToast::c_notSavedTryAgain},
        {"the card's video",
         [](MenuRun& run) {
             run.manager().SetLevelCompleted();
             run.Frames(3);
             // The outcome is queued before the press, so the video that the button starts finds
             // it waiting.
             run.ads->Queue(ScriptedVideoAds::Outcome::Finished);
             run.PressButton("ButtonX2");
             run.Seconds(1.5);
         },
         UiToast::c_notSaved},
    };
    test_support::ExpectErrorLog("The saved data could not be written");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuRun run(3, Json::object(), false, c_race);
        PlayWithCoins(run);
        // Swapped in after the coins are set and collected, so the failing commits meet the claim
        // and not the preparation.
        FillTheDisk(run);
        c.claim(run);
        EXPECT_EQ(SaveData::Coins(), 5) << "nothing reached the disk";
        ASSERT_TRUE(UiToast::Instance);
        EXPECT_EQ(UiToast::Instance->current(), c.said);
        EXPECT_EQ(run.app().activeSceneIndex(), 1) << "the card stays, to try again";
    }
}

// A message said just before a scene load is still read in the next scene.
TEST(RivalRaceBannerTest, AMessageOutlivesTheSceneLoadThatFollowsIt) {
    MenuRun run;
    PlayWithCoins(run);
    UiToast::Say(UiToast::c_notSaved);
    run.Frames(10);
    ASSERT_TRUE(run.PressButton("OnClickRestart"));
    run.Frames(2);
    ASSERT_TRUE(UiToast::Instance);
    EXPECT_TRUE(UiToast::Instance->IsShowing());
    EXPECT_EQ(UiToast::Instance->current(), UiToast::c_notSaved);
    // The message was up for 10 frames before the restart. It has to be gone after this wait, so
    // the new scene carries on its remaining time and does not leave it standing.
    run.Seconds(2.5);
    EXPECT_FALSE(UiToast::Instance->IsShowing()) << "for the rest of its time only";
}

}  // namespace
}  // namespace vx
