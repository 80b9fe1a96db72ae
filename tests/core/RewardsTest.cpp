#include "core/Rewards.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Interaction.h"
#include "core/ProfileFixture.h"
#include "core/SaveData.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

using test_support::ProfileTest;

TEST(StarsTest, WithinParThreeALittleOverTwoOtherwiseOne) {
    struct Case {
        int jumps, par, stars;
    };
    const Case cases[] = {
        {1, 4, 3}, {4, 4, 3},  {5, 4, 2},  {6, 4, 2}, {7, 4, 1}, {30, 4, 1},  // par 4: two stars up to 6
        {3, 3, 3}, {5, 3, 2},  {6, 3, 1},   // at least two more for two stars
        {7, 7, 3}, {11, 7, 2}, {12, 7, 1},  // half as many again, rounded up
        {9, 0, 3},                          // no par: completing is enough
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.jumps) + " jumps, par " + std::to_string(c.par));
        EXPECT_EQ(StarsForRun(c.jumps, c.par), c.stars);
    }
}

class RewardsTest : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        Launch("2026-12-23T10:00:00");
    }
};

TEST_F(RewardsTest, TheBestIsKeptAndOnlyNewStarsPay) {
    struct Run {
        int jumps;
        int stars, newStars, coinsBanked, bestStars, bestJumps;
        bool newBest;
    };
    // Level 5, par 4; every run picks up 3 coins and pays the level bonus of 11 (10, and 1 for the
    // third level).
    const Run runs[] = {
        {9, 1, 1, 3 + 11 + 5, 1, 9, true},  // the first completion: its star is new
        {5, 2, 1, 3 + 11 + 5, 2, 5, true},  // one star more
        {8, 1, 0, 3 + 11, 2, 5, false},     // worse: the best stays
        {3, 3, 1, 3 + 11 + 5, 3, 3, true},  // three stars
        {4, 3, 0, 3 + 11, 3, 3, false},     // as many stars, more jumps: no new best
        {2, 3, 0, 3 + 11 + 3, 3, 2, true},  // as many stars in fewer jumps: a new best
        {2, 3, 0, 3 + 11, 3, 2, false},     // the same again pays no more
    };
    int balance = 0;
    for (const Run& r : runs) {
        SCOPED_TRACE(std::to_string(r.jumps) + " jumps");
        const Rewards::LevelClaim claim = Rewards::Reckon(5, 3, r.jumps, 4);
        EXPECT_EQ(claim.stars, r.stars);
        EXPECT_EQ(claim.newStars, r.newStars);
        EXPECT_EQ(claim.newBest, r.newBest);
        ASSERT_TRUE(Rewards::Bank(claim, 1));
        balance += r.coinsBanked;
        EXPECT_EQ(SaveData::Coins(), balance);
        EXPECT_EQ(Rewards::BestStars(5), r.bestStars);
        EXPECT_EQ(Rewards::BestJumps(5), r.bestJumps);
    }
    EXPECT_EQ(Rewards::StarTotal(30), 3) << "only level 5 has stars";

    // A watched video doubles the whole reward, bonuses included.
    const Rewards::LevelClaim first = Rewards::Reckon(6, 2, 2, 3);
    ASSERT_TRUE(Rewards::Bank(first, 2));
    EXPECT_EQ(SaveData::Coins(), balance + 2 * (2 + 12 + 15));
    EXPECT_EQ(Rewards::StarTotal(30), 6);
    Launch("2026-12-24T10:00:00");
    EXPECT_EQ(Rewards::BestStars(6), 3) << "kept across a relaunch";
}

TEST(LevelBonusTest, TenAndOneMoreEveryThreeLevels) {
    const std::pair<int, int> cases[] = {{1, 10}, {2, 10}, {3, 11}, {6, 12}, {29, 19}, {30, 20}};
    for (const auto& [level, bonus] : cases)
        EXPECT_EQ(Rewards::LevelBonus(level), bonus) << "level " << level;
}

TEST_F(RewardsTest, TheGiftGrowsOverAWeekAndAMissedDayStartsAgain) {
    // Day number -> the streak day and coins offered (0: no gift that day).
    struct Day {
        int today, streakDay, coins;
    };
    const Day days[] = {
        {0, 1, 15},  {1, 2, 20}, {2, 3, 25}, {3, 4, 30},
        {4, 5, 40},  {5, 6, 50}, {6, 7, 75}, {7, 8, 75},  // the top holds while the streak does
        {9, 1, 15},                                       // day 8 missed
        {10, 2, 20},
    };
    int balance = 0;
    for (const Day& d : days) {
        SCOPED_TRACE("day " + std::to_string(d.today));
        const DailyGift::Offer offer = DailyGift::OfferFor(d.today);
        ASSERT_TRUE(offer.available);
        EXPECT_EQ(offer.streakDay, d.streakDay);
        EXPECT_EQ(offer.coins, d.coins);
        ASSERT_TRUE(DailyGift::Claim(d.today));
        balance += d.coins;
        EXPECT_EQ(SaveData::Coins(), balance);
        EXPECT_FALSE(DailyGift::OfferFor(d.today).available) << "once a day";
        EXPECT_FALSE(DailyGift::Claim(d.today));
        EXPECT_FALSE(DailyGift::OfferFor(d.today - 1).available) << "nor for a day before it";
    }
    EXPECT_EQ(SaveData::Coins(), balance);
}

TEST_F(RewardsTest, MovingTheDeviceClockBackOrForthFarmsNoGift) {
    // Day 0: the first launch, and its gift.
    EXPECT_EQ(Interaction::Instance().DaysFromStart(), 0);
    ASSERT_TRUE(DailyGift::Today().available);
    ASSERT_TRUE(DailyGift::Claim(Interaction::Instance().DaysFromStart()));
    const int afterDayZero = SaveData::Coins();

    // The next day, claimed; then the device clock is set back two days and the game relaunched.
    Wait(3600);
    Launch("2026-12-24T12:00:00");
    ASSERT_TRUE(DailyGift::Today().available);
    ASSERT_TRUE(DailyGift::Claim(Interaction::Instance().DaysFromStart()));
    const int afterDayOne = SaveData::Coins();
    EXPECT_EQ(afterDayOne, afterDayZero + DailyGift::GiftFor(2));
    Launch("2026-12-22T12:00:00");
    EXPECT_EQ(Interaction::Instance().DaysFromStart(), 1) << "the trusted clock holds";
    EXPECT_FALSE(DailyGift::Today().available);

    // Forward by a day and back again within one run: the trusted clock does not follow.
    m_device->SetWall(test_support::At("2026-12-26T12:00:00"));
    EXPECT_FALSE(DailyGift::Today().available);
    m_device->SetWall(test_support::At("2026-12-22T12:00:00"));

    // Forward to a day ahead at a launch gives that day's gift once; back again, nothing more
    // until real time has passed the day claimed.
    Launch("2026-12-25T12:00:00");
    ASSERT_TRUE(DailyGift::Today().available);
    ASSERT_TRUE(DailyGift::Claim(Interaction::Instance().DaysFromStart()));
    const int afterAhead = SaveData::Coins();
    for (const char* relaunch : {"2026-12-24T13:00:00", "2026-12-25T08:00:00", "2026-12-23T09:00:00"}) {
        SCOPED_TRACE(relaunch);
        Launch(relaunch);
        EXPECT_FALSE(DailyGift::Today().available);
        EXPECT_FALSE(DailyGift::Claim(Interaction::Instance().DaysFromStart()));
    }
    EXPECT_EQ(SaveData::Coins(), afterAhead);
    Launch("2026-12-26T09:00:00");
    EXPECT_TRUE(DailyGift::Today().available) << "the next real day has its gift";
}

// A store whose commits can be made to fail: the transaction then rolls back, as a full disk or a
// kill before the commit would leave it.
class FailingCommitStore final : public KeyValueStore {
public:
    explicit FailingCommitStore(std::unique_ptr<KeyValueStore> inner)
        : m_owned(std::move(inner)), m_inner(*m_owned) {}
    bool failCommits = false;

    bool HasKey(std::string_view key) const override { return m_inner.HasKey(key); }
    std::optional<int32_t> GetInt(std::string_view key) const override { return m_inner.GetInt(key); }
    std::optional<float> GetFloat(std::string_view key) const override { return m_inner.GetFloat(key); }
    std::optional<std::string> GetString(std::string_view key) const override {
        return m_inner.GetString(key);
    }
    std::optional<StoreValue> Get(std::string_view key) const override { return m_inner.Get(key); }
    void SetInt(std::string_view key, int32_t value) override { m_inner.SetInt(key, value); }
    void SetFloat(std::string_view key, float value) override { m_inner.SetFloat(key, value); }
    void SetString(std::string_view key, std::string_view value) override { m_inner.SetString(key, value); }
    void DeleteKey(std::string_view key) override { m_inner.DeleteKey(key); }
    void BeginTransaction() override {
        ++m_depth;
        m_inner.BeginTransaction();
    }
    bool CommitTransaction() override {
        if (--m_depth == 0 && failCommits) {
            m_inner.RollbackTransaction();
            return false;
        }
        return m_inner.CommitTransaction();
    }
    void RollbackTransaction() override {
        --m_depth;
        m_inner.RollbackTransaction();
    }

private:
    std::unique_ptr<KeyValueStore> m_owned;
    KeyValueStore& m_inner;
    int m_depth = 0;
};

TEST_F(RewardsTest, AGiftWhoseCommitFailsLeavesNothingHalfClaimed) {
    std::string error;
    auto sqlite = SqliteKeyValueStore::Open(Data() / "failing.db", &error);
    ASSERT_TRUE(sqlite) << error;
    FailingCommitStore* store =
        Services::Set<KeyValueStore>(std::make_unique<FailingCommitStore>(std::move(sqlite)));
    SaveData::SetCoins(40);
    store->failCommits = true;
    test_support::ExpectErrorLog("The saved data could not be written");

    EXPECT_FALSE(DailyGift::Claim(0));
    EXPECT_EQ(SaveData::Coins(), 40) << "no coins without the day";
    EXPECT_FALSE(SaveData::HasParam("gift_day"));
    EXPECT_FALSE(SaveData::HasParam("gift_streak"));
    EXPECT_TRUE(DailyGift::OfferFor(0).available) << "the gift is still there to claim";

    EXPECT_FALSE(Rewards::Bank(Rewards::Reckon(2, 4, 3, 3), 1));
    EXPECT_EQ(SaveData::Coins(), 40);
    EXPECT_EQ(Rewards::BestStars(2), 0);

    store->failCommits = false;
    EXPECT_TRUE(DailyGift::Claim(0));
    EXPECT_EQ(SaveData::Coins(), 40 + DailyGift::GiftFor(1));
    EXPECT_FALSE(DailyGift::OfferFor(0).available);
}

}  // namespace
}  // namespace vx
