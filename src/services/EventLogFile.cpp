/*
 * Writes analytics events to disk as JSON lines. A record built by MakeEventRecord goes to Append,
 * which opens, writes, syncs and closes the file for each event, so no handle or buffer is held
 * between calls. The first Append runs RepairTail before it opens the file.
 */
#include "services/EventLogFile.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/Log.h"
#include "platform/DeviceClock.h"
#include "platform/LocalTime.h"
#include "platform/Services.h"

namespace vx {

void EventLogFile::RepairTail() {
    // Set before the early returns, so the check runs once even if the file cannot be read.
    m_tailChecked = true;
    std::error_code ec;
    const auto size = std::filesystem::file_size(m_file, ec);
    if (ec || size == 0) return;
    std::FILE* in = std::fopen(m_file.c_str(), "rb");
    if (!in) return;
    // The last complete line ends at the last newline; a kill during an append leaves a piece of
    // a line after it, which the next event would otherwise be glued onto.
    long keep = 0;
    char buffer[4096];
    long offset = 0;
    size_t n;
    // offset carries the position across blocks: a newline at index 5 of the second full block
    // gives keep = 4096 + 5 + 1 = 4102. With no newline at all keep stays 0 and the file is
    // emptied.
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        for (size_t i = 0; i < n; ++i)
            if (buffer[i] == '\n') keep = offset + static_cast<long>(i) + 1;
        offset += static_cast<long>(n);
    }
    std::fclose(in);
    if (static_cast<uintmax_t>(keep) == size) return;
    std::filesystem::resize_file(m_file, static_cast<uintmax_t>(keep), ec);
    Debug::LogWarning("Analytics: the last line of " + m_file.string() + " was cut short by a crash; it was removed");
}

bool EventLogFile::Append(const nlohmann::ordered_json& record) {
    if (!m_tailChecked) RepairTail();
    // Compact output with the newlines inside strings escaped keeps a record on one line; invalid
    // UTF-8 is replaced instead of making dump throw.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line.push_back('\n');
    std::FILE* out = std::fopen(m_file.c_str(), "ab");
    // Synced like the upload queues, so that an appended event survives a power cut too.
    bool ok = out && std::fwrite(line.data(), 1, line.size(), out) == line.size() && std::fflush(out) == 0 &&
              ::fdatasync(::fileno(out)) == 0;
    // Read before fclose, which may overwrite errno.
    std::string reason = ok ? "" : std::strerror(errno);
    if (out && std::fclose(out) != 0 && ok) {
        ok = false;
        reason = std::strerror(errno);
    }
    if (!ok && !m_failing)
        Debug::LogWarning("Analytics: cannot write the events file " + m_file.string() + ": " + reason +
                          "; events are dropped until it can be written");
    m_failing = !ok;
    return ok;
}

std::string UtcTimestamp() {
    int64_t ms = 0;
    if (const DeviceClock* clock = Services::Get<DeviceClock>()) {
        ms = clock->WallUtcMs();
    } else {
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
    }
    return FormatLocalDateTime(ms, true) + "Z";
}

nlohmann::ordered_json MakeEventRecord(std::string_view name, const AnalyticsParams* params) {
    nlohmann::ordered_json record;
    record["time"] = UtcTimestamp();
    record["name"] = name;
    // An empty array for null parameters keeps the key in each record.
    record["params"] = params ? params->ToJson() : nlohmann::ordered_json::array();
    return record;
}

}  // namespace vx
