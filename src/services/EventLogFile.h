#pragma once
// An append-only events file in the data folder: one JSON object per line. Each line is written,
// flushed and synced before Append returns, so a crash of the game loses no event already
// appended. A piece of a line that a kill left at the end of the file is cut off before the first
// append of a run.
// A folder or file that cannot be written drops the event, with one warning per stretch of
// failures.
//
// The file is capped like the upload queues, by lines (`maxRecords`) and by bytes (`maxBytes`),
// so that years of play do not fill the device: past either cap the oldest lines are dropped,
// down to nine tenths of the cap (so that the file is rewritten seldom), in one atomic rewrite
// whose first line counts every event the file has dropped so far:
//     {"time": ..., "name": "dropped_events", "params": [["count", N]]}
// with one warning per rewrite. Main thread only.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/AnalyticsSink.h"

namespace vx {

class EventLogFile {
public:
    struct Caps {
        size_t maxRecords = 5000;
        size_t maxBytes = 1u << 20;
    };
    /// The name of the first line's record after a drop.
    static constexpr const char* c_droppedName = "dropped_events";

    explicit EventLogFile(std::filesystem::path file) : m_file(std::move(file)) {}
    EventLogFile(std::filesystem::path file, Caps caps) : m_file(std::move(file)), m_caps(caps) {}

    /// Appends `record` as one line. False when the line could not be written.
    bool Append(const nlohmann::ordered_json& record);

    const std::filesystem::path& path() const { return m_file; }
    /// Events the file has dropped to stay within its caps, over all runs.
    size_t Dropped() const { return m_dropped; }

private:
    void RepairTail();
    void ApplyCaps();
    std::filesystem::path m_file;
    Caps m_caps;
    bool m_failing = false;
    bool m_tailChecked = false;
    // Lines and bytes in the file, as counted at the first append and kept up since.
    size_t m_lines = 0;
    size_t m_bytes = 0;
    size_t m_dropped = 0;
};

/// One event as the analytics files and uploads carry it:
/// {"time": UTC ISO 8601 with milliseconds, "name": ..., "params": [[name, value], ...]}.
nlohmann::ordered_json MakeEventRecord(std::string_view name, const AnalyticsParams* params);

/// The device clock's current moment as UTC text "2026-12-23T22:50:00.000Z" (the system clock
/// when the run has no device clock).
std::string UtcTimestamp();

}  // namespace vx
