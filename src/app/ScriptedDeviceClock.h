#pragma once
// The device clock of a run, as the script can move it.
//
// Either it runs by itself from a start time, moved only by FollowRealTime (headless runs and
// --clock: both the wall and the monotonic clock advance by the run's real time, so a run is
// reproducible), or it reads a base clock (the machine's). Shift() is the player changing the
// device's clock: the wall clock jumps, the monotonic clock does not.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/DeviceClock.h"
#include "platform/LocalTime.h"

namespace vx {

class ScriptedDeviceClock final : public DeviceClock {
public:
    /// Runs by itself from `startLocalMs` (local civil milliseconds). Its UTC reading is that
    /// local time in the machine's time zone (TZ), with the zone's offset at the start kept for
    /// the whole run.
    explicit ScriptedDeviceClock(int64_t startLocalMs)
        : m_start(startLocalMs), m_utcOffsetMs(MachineUtcOffsetAt(startLocalMs)) {}
    /// Reads `base`.
    explicit ScriptedDeviceClock(std::unique_ptr<DeviceClock> base) : m_base(std::move(base)) {}

    int64_t WallLocalMs() const override {
        return (m_base ? m_base->WallLocalMs() : m_start + m_elapsedMs) + m_wallShiftMs;
    }
    int64_t WallUtcMs() const override {
        return (m_base ? m_base->WallUtcMs() : m_start - m_utcOffsetMs + m_elapsedMs) + m_wallShiftMs;
    }
    int64_t MonotonicMs() const override { return m_base ? m_base->MonotonicMs() : m_elapsedMs; }

    /// The run's real time is now `seconds` since its start (a self-running clock follows it).
    void FollowRealTime(double seconds) {
        if (!m_base)
            m_elapsedMs = std::max(m_elapsedMs, static_cast<int64_t>(std::llround(seconds * 1000.0)));
    }
    /// Moves the wall clock by `ms`, forward or back.
    void Shift(int64_t ms) { m_wallShiftMs += ms; }

private:
    std::unique_ptr<DeviceClock> m_base;
    int64_t m_start = 0;
    int64_t m_utcOffsetMs = 0;
    int64_t m_elapsedMs = 0;
    int64_t m_wallShiftMs = 0;
};

}  // namespace vx
