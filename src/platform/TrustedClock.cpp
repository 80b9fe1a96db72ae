/*
 * Keeps time as a base pair, wall and monotonic readings taken together by Rebase, plus a floor
 * that Now never goes below. The constructor takes the floor from the saved file, OnResume takes
 * it from Now, and Advance raises it. Save writes Now back for the next run's constructor to read.
 */
#include "platform/TrustedClock.h"

#include <algorithm>
#include <cassert>
#include <fstream>
#include <limits>
#include <string>

#include <spdlog/spdlog.h>

#include "platform/AtomicFile.h"
#include "platform/LocalTime.h"

namespace vx {

namespace {

// The lowest int64_t, so the max in Now always yields the followed time.
constexpr int64_t c_noFloor = std::numeric_limits<int64_t>::min();

/// The saved time, or c_noFloor when there is none that can be read.
int64_t ReadSaved(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return c_noFloor;
    std::string text;
    std::getline(in, text, '\0');
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    std::optional<int64_t> saved = ParseLocalDateTime(text);
    if (!saved) {
        spdlog::warn("Trusted clock: ignoring unreadable saved time in {}", file.string());
        return c_noFloor;
    }
    return *saved;
}

}  // namespace

TrustedClock::TrustedClock(const DeviceClock& device, std::filesystem::path dataFolder) : m_device(device) {
    if (!dataFolder.empty()) m_file = dataFolder / c_fileName;
    int64_t saved = m_file.empty() ? c_noFloor : ReadSaved(m_file);
    const int64_t wall = m_device.WallLocalMs();
    // The sentinel is tested first, since subtracting a positive wall time from it would overflow.
    if (saved != c_noFloor && saved - wall > c_maxSavedLeadMs) {
        spdlog::warn(
            "Trusted clock: ignoring the saved time {} in {}: it is implausibly far ahead of the device's "
            "clock ({})",
            FormatLocalDateTime(saved), m_file.string(), FormatLocalDateTime(wall));
        saved = c_noFloor;
    }
    Rebase(saved);
}

void TrustedClock::Rebase(int64_t floor) {
    m_floor = floor;
    m_wallAtBase = m_device.WallLocalMs();
    m_monotonicAtBase = m_device.MonotonicMs();
}

int64_t TrustedClock::Now() const {
    int64_t followed = m_wallAtBase + (m_device.MonotonicMs() - m_monotonicAtBase);
    return std::max(m_floor, followed);
}

void TrustedClock::Advance(int64_t ms) {
    assert(ms >= 0);
    if (ms <= 0) return;
    // The floor is set before the base moves, or ms would count twice. Both must move: with floor
    // 1000 and followed time 700, Advance(50) gives floor 1050 and followed 750, so Now goes from
    // 1000 to 1050.
    m_floor = Now() + ms;
    m_wallAtBase += ms;
}

void TrustedClock::OnResume() {
    // Now() is evaluated before Rebase overwrites the readings it depends on.
    Rebase(Now());
}

bool TrustedClock::Save() {
    if (m_file.empty()) return true;
    std::string error;
    if (!AtomicFile::WriteWhole(m_file, FormatLocalDateTime(Now(), true) + "\n", error)) {
        spdlog::warn("Trusted clock: {}", error);
        return false;
    }
    return true;
}

}  // namespace vx
