#pragma once
// An append-only events file in the data folder: one JSON object per line. Each line is written,
// flushed and synced before Append returns, so a crash of the game loses no event already
// appended. A piece of a line that a kill left at the end of the file is cut off before the first
// append of a run.
// A folder or file that cannot be written drops the event, with one warning per stretch of
// failures. Main thread only.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/AnalyticsSink.h"

namespace vx {

class EventLogFile {
public:
    explicit EventLogFile(std::filesystem::path file) : m_file(std::move(file)) {}

    /// Appends `record` as one line. False when the line could not be written.
    bool Append(const nlohmann::ordered_json& record);

    const std::filesystem::path& path() const { return m_file; }

private:
    void RepairTail();
    std::filesystem::path m_file;
    bool m_failing = false;
    bool m_tailChecked = false;
};

/// One event as the analytics files and uploads carry it:
/// {"time": UTC ISO 8601 with milliseconds, "name": ..., "params": [[name, value], ...]}.
nlohmann::ordered_json MakeEventRecord(std::string_view name, const AnalyticsParams* params);

/// The device clock's current moment as UTC text "2026-12-23T22:50:00.000Z" (the system clock
/// when the run has no device clock).
std::string UtcTimestamp();

}  // namespace vx
