/*
 * Reads the machine's clocks afresh on each call and returns milliseconds, keeping no state
 * between calls.
 */
#include "platform/SystemDeviceClock.h"

#include <time.h>

#include <chrono>

namespace vx {

int64_t SystemDeviceClock::WallLocalMs() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    long offsetSeconds = 0;
    // When the conversion fails the offset stays 0 and the result equals UTC; two hours east, 7200
    // seconds adds 7,200,000 ms.
    if (localtime_r(&now.tv_sec, &local) != nullptr) offsetSeconds = local.tm_gmtoff;
    return (static_cast<int64_t>(now.tv_sec) + offsetSeconds) * 1000 + now.tv_nsec / 1'000'000;
}

int64_t SystemDeviceClock::WallUtcMs() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

int64_t SystemDeviceClock::MonotonicMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vx
