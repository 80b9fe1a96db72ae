/*
 * Checks that the trusted clock counts the time that passes and does not fall back when the
 * device's wall time is set back. ManualDeviceClock drives each case: Advance lets time pass,
 * while SetWall changes the wall time with none passing. A changed wall time counts only when a
 * clock is built or resumed, and then only if it lies ahead. OnQuit, OnPause and Save keep the
 * reached time in a file, which a later clock on the same folder takes as its lower bound unless
 * it is unreadable or too far ahead.
 */
#include "platform/TrustedClock.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/LocalTime.h"
#include "platform/ManualDeviceClock.h"
#include "platform/ScratchFolder.h"
#include "support/SpdlogCapture.h"

namespace vx {
namespace {

using test_support::ScratchFolder;

constexpr int64_t c_hour = 3'600'000;

// Gives milliseconds, the unit of c_hour and of Advance. The text must parse, as the result is
// dereferenced unchecked.
int64_t At(const char* text) {
    return *ParseLocalDateTime(text);
}

TEST(TrustedClockTest, FollowsRealTimeFromTheDeviceClock) {
    ManualDeviceClock device(At("2026-12-23T23:50:00"));
    TrustedClock clock(device, {});
    EXPECT_EQ(clock.Now(), At("2026-12-23T23:50:00"));
    device.Advance(20 * 60'000);
    EXPECT_EQ(clock.Now(), At("2026-12-24T00:10:00"));
}

TEST(TrustedClockTest, SettingTheDeviceClockBackDoesNotRewind) {
    ManualDeviceClock device(At("2026-12-23T12:00:00"));
    TrustedClock clock(device, {});
    device.Advance(c_hour);
    // The hour that passed counts, the jump of three days back does not: 12:00 plus one hour is
    // 13:00.
    device.SetWall(At("2026-12-20T12:00:00"));
    EXPECT_EQ(clock.Now(), At("2026-12-23T13:00:00"));

    // A resume takes the device clock again, but never below what the trusted clock had reached.
    clock.OnPause();
    clock.OnResume();
    EXPECT_EQ(clock.Now(), At("2026-12-23T13:00:00"));
    device.Advance(c_hour);
    // Only the lower bound is fixed here: whether the clock stands still or runs on while the
    // device is behind is left open.
    EXPECT_GE(clock.Now(), At("2026-12-23T13:00:00"));
}

TEST(TrustedClockTest, ForwardDeviceMovesAreFollowedAfterAResume) {
    ManualDeviceClock device(At("2026-12-23T12:00:00"));
    TrustedClock clock(device, {});
    device.SetWall(At("2026-12-25T08:00:00"));
    EXPECT_EQ(clock.Now(), At("2026-12-23T12:00:00"));
    clock.OnResume();
    EXPECT_EQ(clock.Now(), At("2026-12-25T08:00:00"));
    device.Advance(1500);
    EXPECT_EQ(clock.Now(), At("2026-12-25T08:00:01.5"));
}

TEST(TrustedClockTest, AdvanceMovesForwardEvenWhileHeldAboveTheDeviceClock) {
    ManualDeviceClock device(At("2026-12-23T12:00:00"));
    TrustedClock clock(device, {});
    clock.Advance(24 * c_hour);
    EXPECT_EQ(clock.Now(), At("2026-12-24T12:00:00"));
    device.Advance(1000);
    EXPECT_EQ(clock.Now(), At("2026-12-24T12:00:01"));

    // The resume finds the device weeks behind and holds 12:00:01. The hour must be added to that
    // held time, giving 13:00:01, and not be swallowed by the gap to the device.
    device.SetWall(At("2026-12-01T00:00:00"));
    clock.OnResume();
    clock.Advance(c_hour);
    EXPECT_EQ(clock.Now(), At("2026-12-24T13:00:01"));
}

TEST(TrustedClockTest, ARelaunchNeverStartsBelowTheSavedTime) {
    ScratchFolder folder;
    {
        // Each block is one run of the game; only the folder carries over. This one saves 14:00,
        // two hours after its start.
        ManualDeviceClock device(At("2026-12-23T12:00:00"));
        TrustedClock clock(device, folder.Path());
        device.Advance(2 * c_hour);
        clock.OnQuit();
    }
    {
        // The player set the clock back a day between the runs.
        ManualDeviceClock device(At("2026-12-22T14:00:00"));
        TrustedClock clock(device, folder.Path());
        EXPECT_EQ(clock.Now(), At("2026-12-23T14:00:00"));
        clock.OnPause();
    }
    {
        // Real time went on while the game was not running: the device clock is ahead again.
        ManualDeviceClock device(At("2026-12-26T09:00:00"));
        TrustedClock clock(device, folder.Path());
        EXPECT_EQ(clock.Now(), At("2026-12-26T09:00:00"));
    }
    // Saving leaves just the one file, with no temporary file beside it.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{TrustedClock::c_fileName});
}

TEST(TrustedClockTest, AnUnreadableSavedFileIsIgnored) {
    ScratchFolder folder;
    std::ofstream(folder.Path() / TrustedClock::c_fileName) << "next tuesday";
    ManualDeviceClock device(At("2026-12-23T12:00:00"));
    TrustedClock clock(device, folder.Path());
    EXPECT_EQ(clock.Now(), At("2026-12-23T12:00:00"));
    EXPECT_TRUE(clock.Save());
    TrustedClock relaunched(device, folder.Path());
    EXPECT_EQ(relaunched.Now(), At("2026-12-23T12:00:00"));
}

TEST(TrustedClockTest, ASavedTimeFarAheadOfTheDeviceIsRefusedWithAWarning) {
    struct Case {
        const char* saved;
        const char* expectedNow;
        bool warned;
    };
    // The rows put the limit between about 160 days ahead, which is accepted, and 367 days, which
    // is refused. A refused time leaves the device's time in force.
    const Case cases[] = {
        {"2999-01-01T00:00:00.000", "2026-12-23T12:00:00", true},
        {"2027-12-25T12:00:00.000", "2026-12-23T12:00:00", true},
        {"2027-06-01T08:00:00.000", "2027-06-01T08:00:00", false},  // a clock set back half a year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        ScratchFolder folder;
        std::ofstream(folder.Path() / TrustedClock::c_fileName) << c.saved << "\n";
        ManualDeviceClock device(At("2026-12-23T12:00:00"));
        // Capturing starts before the clock is built, so that a warning given while the saved file
        // is loaded is caught.
        test_support::SpdlogCapture log;
        TrustedClock clock(device, folder.Path());
        EXPECT_EQ(clock.Now(), At(c.expectedNow));
        EXPECT_EQ(log.Text().find("warning: Trusted clock: ignoring the saved time") != std::string::npos,
                  c.warned)
            << log.Text();
    }
}

}  // namespace
}  // namespace vx
