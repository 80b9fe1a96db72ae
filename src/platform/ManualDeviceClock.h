#pragma once
// A device clock that moves only when told to: headless runs step it by the frame time, and
// tests step it by hand, so every reading is reproducible.
//
// Advance() is time passing (both the wall and the monotonic clock move forward); SetWall() is
// the player changing the clock in the device's settings (the monotonic clock does not move).
// The UTC offset defaults to 0, so UTC and local readings agree unless a test sets one.
// Any thread (readings and changes are atomic).

#include <atomic>
#include <cassert>

#include "platform/DeviceClock.h"

namespace vx {

class ManualDeviceClock final : public DeviceClock {
public:
    /// Starts at `wallLocalMs` local civil milliseconds; the monotonic clock starts at 0.
    explicit ManualDeviceClock(int64_t wallLocalMs, int64_t utcOffsetMs = 0)
        : m_wallLocalMs(wallLocalMs), m_utcOffsetMs(utcOffsetMs) {}

    int64_t WallLocalMs() const override { return m_wallLocalMs.load(); }
    int64_t WallUtcMs() const override { return m_wallLocalMs.load() - m_utcOffsetMs.load(); }
    int64_t MonotonicMs() const override { return m_monotonicMs.load(); }

    /// Lets `ms` (>= 0) milliseconds of real time pass.
    void Advance(int64_t ms) {
        assert(ms >= 0);
        m_wallLocalMs += ms;
        m_monotonicMs += ms;
    }

    /// Sets the wall clock to `wallLocalMs`, forward or back, as the player could.
    void SetWall(int64_t wallLocalMs) { m_wallLocalMs = wallLocalMs; }

private:
    std::atomic<int64_t> m_wallLocalMs;
    std::atomic<int64_t> m_utcOffsetMs;
    std::atomic<int64_t> m_monotonicMs{0};
};

}  // namespace vx
