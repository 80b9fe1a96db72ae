#pragma once
// The device's own clocks: the wall clock the player can set, and a monotonic clock that only
// runs forward at the rate of real time (it does not move when the wall clock is changed).
//
// Wall time is given as local civil milliseconds (see LocalTime.h): the local date and time of
// the device counted as if it were UTC, so calendar days are plain divisions. The real UTC moment
// is there too, for the few places that need seconds since the epoch.
//
// Game code does not read this for days and timers: the trusted clock does (TrustedClock.h).
// Implementations are safe to read from any thread.

#include <cstdint>

namespace vx {

class DeviceClock {
public:
    virtual ~DeviceClock() = default;

    /// The device's local date and time, in local civil milliseconds.
    virtual int64_t WallLocalMs() const = 0;

    /// The device's wall clock as milliseconds since 1970-01-01T00:00:00 UTC.
    virtual int64_t WallUtcMs() const = 0;

    /// Milliseconds of a clock that never goes back; only differences between readings mean anything.
    virtual int64_t MonotonicMs() const = 0;
};

}  // namespace vx
