/*
 * Checks which events the static AnalyticsEvents functions send, with which parameters, in which
 * order and of which kind. The functions take no service or profile as an argument: they read
 * shared state, so a LevelFlowRun must exist and be started before the first send. Each check then
 * clears the recorded events, sends, and reads what flow.analytics recorded. Run figures come from
 * the LevelRun argument, while the character comes from the save data and the timestamp from the
 * device clock.
 */
#include "services/AnalyticsEvents.h"

#include <functional>
#include <variant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/LevelFlowRun.h"

namespace vx {
namespace {

using test_support::LevelFlowRun;
using Names = std::vector<std::string>;

TEST(AnalyticsEventsTest, EveryEventCarriesItsParametersInTheirOrder) {
    struct Case {
        const char* name;
        // The senders differ in their arguments, so each is wrapped in a call without any.
        std::function<void()> send;
        Names params;
    };
    // Shared by the four events that report a run under the plain names; the next list is the same
    // without time and jumps.
    const Names run = {"time",      "jumps",   "level_number", "level_name",
                       "character", "version", "day",          "event_timestamp"};
    const Names level = {"level_number", "level_name", "character", "version", "day", "event_timestamp"};
    // Events with lists of their own differ in small ways: level_load and level_checkpoint have no
    // character, level_start has no day, and game_start names no level.
    const std::vector<Case> cases = {
        {"game_start", [] { AnalyticsEvents::GameStart(); }, {"version", "day", "event_timestamp"}},
        {"level_load",
         [] { AnalyticsEvents::LevelLoad(true); },
         {"is_level_restart", "level_number", "level_name", "version", "day", "event_timestamp"}},
        {"level_start",
         [] { AnalyticsEvents::LevelStart(false); },
         {"is_level_restart", "level_number", "level_name", "character", "version", "event_timestamp"}},
        {"level_restart", [] { AnalyticsEvents::LevelRestart({}); }, run},
        {"level_fail", [] { AnalyticsEvents::LevelFail({}); }, run},
        {"level_skip", [] { AnalyticsEvents::LevelSkip({}); }, run},
        {"level_completed",
         [] { AnalyticsEvents::LevelComplete(true, {}); },
         {"is_level_skip", "time_to_win", "jumps", "level_number", "level_name", "character", "version",
          "day", "event_timestamp"}},
        {"level_checkpoint",
         [] { AnalyticsEvents::OnCheckPointTrigger(3, {}); },
         {"checkpointNum", "time", "jumps", "level_number", "level_name", "version", "day",
          "event_timestamp"}},
        {"on_click_level_next", [] { AnalyticsEvents::OnClickLevelNext(7, {}); }, run},
        {"on_click_reset_progress", [] { AnalyticsEvents::OnClickResetProgress(); }, level},
        {"shop_open", [] { AnalyticsEvents::OnClickShopOpen(); }, level},
        {"shop_closed", [] { AnalyticsEvents::OnClickShopClose(); }, level},
    };
    LevelFlowRun flow;
    flow.Start(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what Start or the previous case recorded, so a size of 1 shows that this call sent
        // exactly one event.
        flow.analytics->events.clear();
        c.send();
        ASSERT_EQ(flow.analytics->events.size(), 1u);
        EXPECT_EQ(flow.analytics->events[0].name, c.name);
        // Comparing whole vectors catches a missing, extra or misplaced name.
        EXPECT_EQ(flow.analytics->events[0].Names(), c.params);
    }
}

TEST(AnalyticsEventsTest, ValuesKeepTheirKindsAndComeFromTheRunAndTheProfile) {
    LevelFlowRun flow(3);
    flow.Start(2);
    // The saved level 2 differs from the 9 passed below, which shows the source of each value:
    // level_number follows the argument, while level_name stays "Level2". The checkpoint event
    // gets no level and reports 2.
    SaveData::SetLevel(2);
    SaveData::SetSkin(5);
    const LevelRun run{12, 2};
    flow.analytics->events.clear();
    AnalyticsEvents::OnClickLevelNext(9, run);
    AnalyticsEvents::OnCheckPointTrigger(4, run);
    // Taken after both sends, since adding an event could move the stored ones, and not used again
    // after the next clear.
    const auto& next = flow.analytics->events.at(0);
    EXPECT_EQ(next["time"], AnalyticsValue(12));
    EXPECT_EQ(next["jumps"], AnalyticsValue(2));
    EXPECT_EQ(next["level_number"], AnalyticsValue(9)) << "the argument, not the saved level";
    EXPECT_EQ(next["level_name"], AnalyticsValue("Level2"));
    EXPECT_EQ(next["character"], AnalyticsValue(5));
    EXPECT_EQ(next["version"], AnalyticsValue(VX_VERSION));
    EXPECT_EQ(next["day"], AnalyticsValue(0)) << "the day of the first launch";
    // The division is done on whole milliseconds before the cast, so the fraction of a second is
    // gone before the value becomes a double.
    const double expectedStamp = static_cast<double>(*ParseLocalDateTime("2026-12-23T10:00:00") / 1000);
    // The kind is checked by itself first, so a timestamp sent as an integer fails here with a
    // clear cause.
    ASSERT_TRUE(std::holds_alternative<double>(next["event_timestamp"].value()));
    EXPECT_EQ(next["event_timestamp"], AnalyticsValue(expectedStamp));
    EXPECT_EQ(flow.analytics->events.at(1)["level_number"], AnalyticsValue(2));
    EXPECT_EQ(flow.analytics->events.at(1)["checkpointNum"], AnalyticsValue(4));
    EXPECT_EQ(flow.analytics->events.at(1)["time"], AnalyticsValue(12));
    EXPECT_EQ(flow.analytics->events.at(1)["jumps"], AnalyticsValue(2));

    // The events of a run that ends carry its time and its jumps, each under its own name.
    for (const auto& send :
         {AnalyticsEvents::LevelRestart, AnalyticsEvents::LevelSkip, AnalyticsEvents::LevelFail}) {
        // The three senders share one signature, which lets the list hold them as plain functions.
        flow.analytics->events.clear();
        send(run);
        const auto& ended = flow.analytics->events.at(0);
        SCOPED_TRACE(ended.name);
        EXPECT_EQ(ended["time"], AnalyticsValue(12));
        EXPECT_EQ(ended["jumps"], AnalyticsValue(2));
    }
    flow.analytics->events.clear();
    AnalyticsEvents::LevelComplete(false, run);
    // A completed level reports the same 12 as time_to_win instead of time.
    EXPECT_EQ(flow.analytics->events.at(0)["time_to_win"], AnalyticsValue(12));
    EXPECT_EQ(flow.analytics->events.at(0)["jumps"], AnalyticsValue(2));
}

TEST(AnalyticsEventsTest, TheTimestampDropsTheFractionOfTheSecond) {
    LevelFlowRun flow;
    flow.Start(1);
    // The cast is unchecked: it relies on the flow having registered a ManualDeviceClock as the
    // device clock.
    auto* clock = static_cast<ManualDeviceClock*>(Services::Get<DeviceClock>());
    // The flow's clock must stand on a whole second here. From there 999 ms stay within the same
    // second and one more reaches the next; from a later start the first step would already cross
    // over.
    const double before = AnalyticsEvents::GetUnixTime();
    clock->Advance(999);
    EXPECT_EQ(AnalyticsEvents::GetUnixTime(), before);
    clock->Advance(1);
    EXPECT_EQ(AnalyticsEvents::GetUnixTime(), before + 1);
}

}  // namespace
}  // namespace vx
