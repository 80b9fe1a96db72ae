#pragma once
// The game's current local date and time, for day counting and timers: a clock that setting the
// device's clock back cannot rewind.
//
// At start (and at every resume) it takes the device's wall time and from then on advances with
// the device's monotonic clock, never reading below a floor: the time it last saved (from the
// previous run, through a small file in the data folder) or the time it had reached before a
// pause. So:
//   Now() = max(floor, wallAtBase + (monotonic - monotonicAtBase)).
// Moving the device clock back therefore holds the trusted time where it was until real time
// catches up; moving it forward is followed at the next resume or launch. Advance() moves the
// clock forward explicitly (the headless script's clock command).
//
// The saved file holds one line, the local date and time with milliseconds
// ("2026-12-23T23:50:00.000"), replaced atomically. A missing or unreadable file is ignored
// (logged when unreadable), and so is a saved time more than c_maxSavedLeadMs ahead of the
// device's clock (with a warning): no clock set back by a player is that far behind, and a
// damaged or edited file would otherwise hold the day counter at a date centuries ahead. Save() runs on pause
// and quit; call it more often if you like.
//
// Times are local civil milliseconds (LocalTime.h). Main thread only.

#include <cstdint>
#include <filesystem>

#include "platform/DeviceClock.h"

namespace vx {

class TrustedClock {
public:
    /// The file name in the data folder.
    static constexpr const char* c_fileName = "trusted_clock.txt";
    /// How far ahead of the device's wall time a saved time may be: one year.
    static constexpr int64_t c_maxSavedLeadMs = 366LL * 24 * 3600 * 1000;

    /// Reads the last saved time from `dataFolder`; an empty folder path keeps nothing on disk.
    /// `device` must outlive the clock.
    TrustedClock(const DeviceClock& device, std::filesystem::path dataFolder);

    /// The current trusted local date and time, in local civil milliseconds. Never decreases.
    int64_t Now() const;

    /// Moves the clock forward by `ms` (>= 0) milliseconds at once.
    void Advance(int64_t ms);

    /// Writes Now() to the file. Returns false (and logs why) when it could not.
    bool Save();

    /// The app goes to the background: saves.
    void OnPause() { Save(); }
    /// The app comes back: takes the device's wall time again, never going below Now().
    void OnResume();
    /// The app ends: saves.
    void OnQuit() { Save(); }

private:
    void Rebase(int64_t floor);

    const DeviceClock& m_device;
    std::filesystem::path m_file;
    int64_t m_floor = 0;
    int64_t m_wallAtBase = 0;
    int64_t m_monotonicAtBase = 0;
};

}  // namespace vx
