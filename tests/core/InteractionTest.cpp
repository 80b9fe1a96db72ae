/*
 * Plays launches of the game at chosen local times and checks what Interaction reports against
 * what is saved under its keys. Launch() reopens the saved data with process-wide state reset, and
 * Wait() moves the clock on inside one launch. A test calls Launch() before it uses Interaction,
 * and asks for Instance() again after each further launch, since a reference from the earlier
 * process no longer counts. The long-date functions, which the first launch day is saved with, are
 * checked here too.
 */
#include "core/Interaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ProfileFixture.h"
#include "core/SaveData.h"
#include "engine/Log.h"
#include "platform/HttpRemoteConfig.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

using test_support::At;

class InteractionTest : public test_support::ProfileTest {};

TEST_F(InteractionTest, FirstLaunchRecordsItsDayAndTheNextCalendarDayIsOne) {
    Launch("2026-12-23T23:50:00");
    Interaction& profile = Interaction::Instance();
    EXPECT_EQ(SaveData::GetParamStr("first_start_day", ""), "Wednesday, 23 December 2026");
    // The default of -1 tells a saved 0 from a key that was never written.
    EXPECT_EQ(SaveData::GetParamInt("last_day_start", -1), 0);
    EXPECT_EQ(profile.DaysFromStart(), 0);
    EXPECT_EQ(profile.DaysBetweenStart(), 0);

    // Ten minutes later it is the next calendar day, within the same process.
    Wait(40 * 60);
    // 23:50 plus 40 minutes is 00:30 on the 24th. The count goes by calendar days, so it is 1
    // although far less than 24 hours have passed.
    EXPECT_EQ(profile.DaysFromStart(), 1);
    // The device clock set back does not move the day count back.
    m_device->SetWall(At("2026-12-20T12:00:00"));
    EXPECT_EQ(profile.DaysFromStart(), 1);

    Launch("2026-12-24T00:30:00");
    EXPECT_EQ(Interaction::Instance().DaysFromStart(), 1);
    // The launch before was on day 0 and this one is on day 1, so the distance between them is 1 -
    // 0 = 1.
    EXPECT_EQ(Interaction::Instance().DaysBetweenStart(), 1);

    // Two days and 23 hours after the first launch's midnight.
    Launch("2026-12-25T23:00:00");
    // Whole days are counted from the midnight that began the 23rd, so the 23 hours left over are
    // dropped.
    EXPECT_EQ(Interaction::Instance().DaysFromStart(), 2);
    // LastDayStart() keeps the day of the launch before, here 1 for the 24th, while the saved key
    // already holds this launch's day 2 for the next launch to read.
    EXPECT_EQ(Interaction::Instance().LastDayStart(), 1);
    EXPECT_EQ(SaveData::GetParamInt("last_day_start", -1), 2);

    // Writes are counted over all three launches, so the later two found the date and left it
    // alone.
    EXPECT_EQ(WritesOf("first_start_day"), 1);
    EXPECT_EQ(SaveData::GetParamStr("first_start_day", ""), "Wednesday, 23 December 2026");
}

TEST_F(InteractionTest, ThreeLaunchesOnDaysZeroZeroAndFour) {
    const char* launches[] = {"2026-12-23T08:00:00", "2026-12-23T20:00:00", "2026-12-27T09:00:00"};
    // The distance is taken from the launch before. The second launch falls on the same day as the
    // first, and the third is on day 4 with day 0 before it, so 4 - 0 = 4.
    const int expectedBetween[] = {0, 0, 4};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(launches[i]);
        Launch(launches[i]);
        Interaction& profile = Interaction::Instance();
        EXPECT_EQ(profile.DaysBetweenStart(), expectedBetween[i]);
        Wait(3600);
        EXPECT_EQ(profile.DaysBetweenStart(), expectedBetween[i]) << "fixed for the whole process";
    }
    EXPECT_EQ(SaveData::GetParamInt("last_day_start", -1), 4);
    EXPECT_EQ(Interaction::Instance().LastDayStart(), 0);
}

TEST_F(InteractionTest, LongDatesReadBackAndOnlyTheirOwnWeekdayIsAccepted) {
    for (const char* day : {"2026-12-23", "2024-02-29", "1999-01-01", "2030-07-14"}) {
        SCOPED_TRACE(day);
        int64_t midnight = At(std::string(day) + "T00:00:00");
        // 12345678 ms is 3 h 25 min 45.678 s, a moment well inside the day. The text holds no
        // time, so it has to read back as that day's midnight.
        EXPECT_EQ(ParseLongDate(FormatLongDate(midnight + 12345678)), midnight);
    }
    // The short ISO form of a day is accepted besides the long one.
    EXPECT_EQ(ParseLongDate("2026-12-23"), At("2026-12-23T00:00:00"));
    // The valid text would be "Wednesday, 23 December 2026". Each entry breaks one part of it:
    // another weekday, a day past the month's end, a shortened month, no weekday, a two-digit
    // year, or no text at all.
    for (const char* bad : {"Thursday, 23 December 2026", "Wednesday, 32 December 2026",
                            "Wednesday, 23 Dec 2026", "23 December 2026", "Wednesday, 23 December 26", ""}) {
        EXPECT_FALSE(ParseLongDate(bad).has_value()) << bad;
    }
}

TEST_F(InteractionTest, AnUnreadableFirstLaunchDateCountsFromTodayAndIsKept) {
    Launch("2026-12-23T10:00:00");
    SaveData::SetParam("first_start_day", "mercredi 23 décembre 2026");
    // Recording starts before the relaunch, because the complaint about the date may come as early
    // as the launch itself.
    LogCapture::StartRecording();
    Launch("2026-12-25T10:00:00");
    // Counted from the 23rd this would be 2. With the date unreadable, the current day serves as
    // the start and the count is 0.
    EXPECT_EQ(Interaction::Instance().DaysFromStart(), 0);
    auto lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("mercredi 23 décembre 2026"), std::string::npos);
    EXPECT_EQ(SaveData::GetParamStr("first_start_day", ""), "mercredi 23 décembre 2026");
}

TEST_F(InteractionTest, TimersCountDownAcrossARelaunch) {
    Launch("2026-12-23T23:50:00.400");
    Interaction& profile = Interaction::Instance();
    profile.SetTimer("AutoRewarded", 120);
    // 23:50:00.400 plus 120 s is 23:52:00.400, and the deadline is saved in whole seconds as
    // 23:52:00. The time left is therefore 119.6 s, which the bounds below allow for.
    EXPECT_EQ(SaveData::GetParamStr("timer_AutoRewarded", ""), "2026-12-23T23:52:00");
    EXPECT_TRUE(profile.HasTimer("AutoRewarded"));
    EXPECT_GT(profile.GetTimer("AutoRewarded"), 119.0f);
    EXPECT_LE(profile.GetTimer("AutoRewarded"), 120.0f);

    // A timer never set has run out, by less than a second.
    EXPECT_FALSE(profile.HasTimer("Never"));
    EXPECT_LE(profile.GetTimer("Never"), 0.0f);
    EXPECT_GT(profile.GetTimer("Never"), -1.0f);
    EXPECT_FALSE(profile.HasTimer("Never")) << "reading does not create the key";

    Launch("2026-12-23T23:51:40.400");
    // The deadline comes from the saved text: 23:52:00 less 23:51:40.400 leaves 19.6 s.
    EXPECT_NEAR(Interaction::Instance().GetTimer("AutoRewarded"), 19.6f, 1e-3);
    Launch("2026-12-23T23:52:01.400");
    EXPECT_LT(Interaction::Instance().GetTimer("AutoRewarded"), 0.0f);

    Interaction::Instance().SetTimer("Past", -30);
    // 23:52:01.400 less 30 s is 23:51:31.400, saved as 23:51:31. Seen from the current time that
    // is -30.4 s, so a negative duration is stored like any other.
    EXPECT_NEAR(Interaction::Instance().GetTimer("Past"), -30.4f, 1e-3);

    // Past the half second the deadline still drops the fraction (it is never rounded up).
    Launch("2026-12-23T23:53:00.700");
    Interaction::Instance().SetTimer("Late", 10);
    EXPECT_EQ(SaveData::GetParamStr("timer_Late", ""), "2026-12-23T23:53:10");
    // 23:53:00.700 plus 10 s is cut to 23:53:10, which leaves 9.3 s.
    EXPECT_NEAR(Interaction::Instance().GetTimer("Late"), 9.3f, 1e-3);
}

TEST_F(InteractionTest, InitAllStartsTheServicesOncePerProcess) {
    std::vector<std::string> calls;
    // The hooks hold a reference to the local list. TearDown puts the earlier hooks back, so the
    // next test does not call into a list that is gone.
    BootHooks::adsInit = [&] { calls.push_back("ADs.Init"); };
    BootHooks::analyticsInitialize = [&] { calls.push_back("Analytics.Initialize"); };
    BootHooks::socialInit = [&] { calls.push_back("FBMan.InitFB"); };
    // Ending a launch leaves the RemoteConfig service registered, so this same object serves both
    // launches below. That lets the test see whether a handler from the first process is still
    // attached.
    auto* remote = Services::Set<RemoteConfig>(std::make_unique<HttpRemoteConfig>(nullptr, "", ""));

    Launch("2026-12-23T10:00:00");
    // The result tells whether the services had been started already: false for the call that
    // starts them, true for a repeat.
    EXPECT_FALSE(Interaction::Instance().InitAll());
    EXPECT_TRUE(Interaction::Instance().InitAll());
    EXPECT_EQ(calls, std::vector<std::string>({"ADs.Init", "Analytics.Initialize", "FBMan.InitFB"}));

    // The completion handler was subscribed once.
    LogCapture::StartRecording();
    std::string error;
    ASSERT_TRUE(static_cast<HttpRemoteConfig*>(remote)->ApplyDocument("{}", 200, error));
    // Pump() delivers the completion of the applied document to the subscribed handlers.
    remote->Pump();
    EXPECT_EQ(test_support::RecordedStartingWith("REMOTE UPDATE").size(), 1u);

    // A new process starts them again, and the previous process's handler is gone.
    Launch("2026-12-23T11:00:00");
    EXPECT_FALSE(Interaction::Instance().InitAll());
    EXPECT_EQ(calls.size(), 6u);
    ASSERT_TRUE(static_cast<HttpRemoteConfig*>(remote)->ApplyDocument("{}", 200, error));
    remote->Pump();
    // Recording has run on since the first update, so the total is one line from then and one from
    // now. A handler left over from the first process would make it 3.
    EXPECT_EQ(test_support::RecordedStartingWith("REMOTE UPDATE").size(), 2u);
}

TEST_F(InteractionTest, SpendCoinsNeedsTheWholeAmount) {
    Launch("2026-12-23T10:00:00");
    struct Case {
        int balance, need;
        bool spent;
        int left;
    };
    // Coins are spent when the balance is at least the need, so 50 of 50 leaves 0. A refusal
    // leaves the balance as it was, and a need of 0 succeeds even with no coins.
    for (const Case& c : {Case{50, 50, true, 0}, Case{49, 50, false, 49}, Case{120, 20, true, 100},
                          Case{0, 0, true, 0}, Case{0, 1, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.balance << " - " << c.need);
        SaveData::SetCoins(c.balance);
        EXPECT_EQ(Interaction::Instance().SpendCoins(c.need), c.spent);
        EXPECT_EQ(SaveData::Coins(), c.left);
    }
    // The last case left 0 coins, so the sum is 0 + 15.
    Interaction::Instance().AddCoins(15);
    EXPECT_EQ(SaveData::Coins(), 15);
}

TEST_F(InteractionTest, ScoresAndTemporaryValuesLiveInThisProcessOnly) {
    Launch("2026-12-23T10:00:00");
    Interaction& profile = Interaction::Instance();
    profile.SetScores(-5);
    // A negative score is stored as 0.
    EXPECT_EQ(profile.Scores(), 0);
    profile.SetScores(12);
    profile.SetTempVar("count", 3);
    profile.SetTempVar("ratio", 0.25f);

    EXPECT_EQ(profile.GetTempVarInt("count", 7), 3);
    EXPECT_EQ(profile.GetTempVarInt("never", 7), 7);
    EXPECT_FLOAT_EQ(profile.GetTempVarFloat("ratio", 1.0f), 0.25f);
    EXPECT_FALSE(profile.GetTempVar("never").has_value());

    // Another kind reads as the default, and says so.
    test_support::ExpectErrorLog("the temporary value \"ratio\" is not an integer");
    // Recording starts just before the mismatched read, so the one line counted belongs to it.
    LogCapture::StartRecording();
    EXPECT_EQ(profile.GetTempVarInt("ratio", 7), 7);
    EXPECT_EQ(LogCapture::Recorded().size(), 1u);
    LogCapture::StopRecording();

    Launch("2026-12-23T11:00:00");
    EXPECT_EQ(Interaction::Instance().Scores(), 0);
    EXPECT_FALSE(Interaction::Instance().HasTempVar("count"));
}

TEST_F(InteractionTest, ProfileFlagsAndCountersUseTheirKeys) {
    Launch("2026-12-23T10:00:00");
    Interaction& p = Interaction::Instance();
    p.SetVipStatus(true);
    p.SetAdCounter(4);
    p.SetAdsRemoved(true);
    p.SetMuteSFX(true);
    p.SetMuteVibro(false);
    p.SetRewardedCount(9);
    p.SetIsTutorialPassed(2);
    struct Case {
        const char* key;
        int stored;
    };
    // The keys are read straight from the store. Going through the getters would miss a setter and
    // getter that agree on a wrong key.
    for (const Case& c :
         {Case{"vip_status", 1}, Case{"ad_counter", 4}, Case{"ads_removed", 1}, Case{"sfx_mute", 1},
          Case{"vibro_mute", 0}, Case{"rewarded_counter", 9}, Case{"isTutorialPassed", 2}}) {
        EXPECT_EQ(Store().GetInt(c.key), c.stored) << c.key;
    }

    Launch("2026-12-23T11:00:00");
    Interaction& q = Interaction::Instance();
    EXPECT_TRUE(q.VipStatus());
    EXPECT_EQ(q.adCounter(), 4);
    EXPECT_TRUE(q.adsRemoved());
    EXPECT_TRUE(q.muteSFX());
    EXPECT_FALSE(q.muteVibro());
    EXPECT_EQ(q.RewardedCount(), 9);
    EXPECT_EQ(q.IsTutorialPassed(), 2);
    // Written past Interaction after it was created, so the getter has to read the store at the
    // time of the call and not a copy taken at launch.
    Store().SetInt("vibro_mute", 5);
    EXPECT_TRUE(q.muteVibro()) << "any non-zero integer is set";
}

}  // namespace
}  // namespace vx
