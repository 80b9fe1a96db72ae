#pragma once
// The real clocks of the machine: the system's wall clock in its current time zone (including
// daylight saving as the system reports it at that moment) and std::chrono::steady_clock.
// Any thread.

#include "platform/DeviceClock.h"

namespace vx {

class SystemDeviceClock final : public DeviceClock {
public:
    int64_t WallLocalMs() const override;
    int64_t WallUtcMs() const override;
    int64_t MonotonicMs() const override;
};

}  // namespace vx
