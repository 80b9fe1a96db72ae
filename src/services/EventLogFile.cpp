/*
 * Keeps a log of events as JSON lines and holds it within two caps. The first append scans the
 * file once to cut a partial last line and to count lines, bytes and earlier drops; later appends
 * only add to those counters. When a counter passes its cap, the file is read back and replaced by
 * a count record followed by the newest lines. That count record is the only place where the total
 * of dropped events outlives a run, so the code that writes it and the code that reads it must
 * agree on its shape.
 */
#include "services/EventLogFile.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/JsonParse.h"
#include "engine/Log.h"
#include "platform/AtomicFile.h"
#include "platform/DeviceClock.h"
#include "platform/LocalTime.h"
#include "platform/Services.h"

namespace vx {

namespace {

// The count of an earlier drop, when `line` is the record that says it.
std::optional<size_t> DroppedCount(std::string_view line) {
    // A plain text search spares ordinary lines the JSON parse. A match may still be an event that
    // merely mentions the name, so the parsed field is compared next.
    if (line.find(EventLogFile::c_droppedName) == std::string_view::npos) return std::nullopt;
    std::optional<nlohmann::json> record = ParseJson(line);
    if (!record || !record->is_object() || record->value("name", "") != EventLogFile::c_droppedName)
        return std::nullopt;
    const nlohmann::json params = record->value("params", nlohmann::json::array());
    // Accepts only the shape that ApplyCaps writes: params of [["count", 12]] give 12, while a
    // missing pair or a negative number gives no count.
    if (!params.is_array() || params.empty() || !params[0].is_array() || params[0].size() != 2 ||
        !params[0][1].is_number_unsigned())
        return std::nullopt;
    return params[0][1].get<size_t>();
}

// Reads a whole small file (the caps keep it small); false when it cannot be read.
bool ReadAll(const std::filesystem::path& file, std::string& text) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, n);
    std::fclose(in);
    return true;
}

}  // namespace

void EventLogFile::RepairTail() {
    m_tailChecked = true;
    m_lines = 0;
    m_bytes = 0;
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
    std::string first;  // the first line, which may count earlier drops
    bool firstDone = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            if (!firstDone) {
                // The count record is short, so collecting stops after about 4096 characters; a
                // longer first line is cut, does not parse and counts as no earlier drops.
                if (buffer[i] == '\n' || first.size() > 4096)
                    firstDone = true;
                else
                    first.push_back(buffer[i]);
            }
            if (buffer[i] == '\n') {
                // One past the newline, so `keep` is the length of the complete lines. For a file
                // holding {a}, a newline and then {b, the newline is at offset 3, `keep` is 4 and
                // the size is 6, so the last two bytes go.
                keep = offset + static_cast<long>(i) + 1;
                ++m_lines;
            }
        }
        offset += static_cast<long>(n);
    }
    std::fclose(in);
    m_bytes = static_cast<size_t>(keep);
    m_dropped = DroppedCount(first).value_or(0);
    if (static_cast<uintmax_t>(keep) == size) return;
    std::filesystem::resize_file(m_file, static_cast<uintmax_t>(keep), ec);
    Debug::LogWarning("Analytics: the last line of " + m_file.string() +
                      " was cut short by a crash; it was removed");
}

bool EventLogFile::Append(const nlohmann::ordered_json& record) {
    if (!m_tailChecked) RepairTail();
    // Without indentation the dump has no raw line breaks, as those inside strings are escaped, so
    // one record stays one line. The replace handler substitutes invalid UTF-8 instead of
    // throwing.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line.push_back('\n');
    std::FILE* out = std::fopen(m_file.c_str(), "ab");
    // Synced like the upload queues, so that an appended event survives a power cut too.
    bool ok = out && std::fwrite(line.data(), 1, line.size(), out) == line.size() && std::fflush(out) == 0 &&
              ::fdatasync(::fileno(out)) == 0;
    // Read before fclose, which may change errno. The chain above stops at its first failure, so
    // errno still belongs to that step.
    std::string reason = ok ? "" : std::strerror(errno);
    if (out && std::fclose(out) != 0 && ok) {
        ok = false;
        reason = std::strerror(errno);
    }
    if (!ok && !m_failing)
        Debug::LogWarning("Analytics: cannot write the events file " + m_file.string() + ": " + reason +
                          "; events are dropped until it can be written");
    m_failing = !ok;
    if (ok) {
        ++m_lines;
        m_bytes += line.size();
        if (m_lines > m_caps.maxRecords || m_bytes > m_caps.maxBytes) ApplyCaps();
    }
    return ok;
}

void EventLogFile::ApplyCaps() {
    std::string text;
    if (!ReadAll(m_file, text)) return;
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) break;
        // The views point into `text` and include the newline, so `text` must stay unchanged until
        // the new contents have been put together.
        lines.emplace_back(text.data() + start, end - start + 1);
        start = end + 1;
    }
    size_t droppedBefore = 0;
    size_t from = 0;
    if (!lines.empty())
        if (std::optional<size_t> count = DroppedCount(lines.front())) {
            droppedBefore = *count;
            from = 1;  // the old count is replaced by the new one
        }
    // Keep the newest lines within nine tenths of both caps (the count's own line included).
    const size_t keepRecords = std::max<size_t>(1, m_caps.maxRecords * 9 / 10);
    const size_t keepBytes = m_caps.maxBytes * 9 / 10;
    size_t first = lines.size(), bytes = 0;
    constexpr size_t c_countLineBytes = 128;
    // Goes back from the newest line and stops at the first that does not fit, so the kept lines
    // are one unbroken run. The 2 stands for the candidate and the count line. With a cap of 5000
    // and 5001 short lines without an earlier count, `keepRecords` is 4500, 4499 lines are kept
    // and 502 are dropped.
    while (first > from && lines.size() - first + 2 <= keepRecords &&
           bytes + lines[first - 1].size() + c_countLineBytes <= keepBytes) {
        --first;
        bytes += lines[first].size();
    }
    const size_t dropped = first - from;
    if (dropped == 0) return;
    m_dropped = droppedBefore + dropped;
    nlohmann::ordered_json count = MakeEventRecord(c_droppedName, nullptr);
    // The explicit array calls are needed: in a plain braced list the library would take a pair
    // that starts with a string for an object member.
    count["params"] = nlohmann::ordered_json::array({nlohmann::ordered_json::array({"count", m_dropped})});
    std::string out = count.dump() + "\n";
    for (size_t i = first; i < lines.size(); ++i)
        out.append(lines[i]);
    std::string error;
    if (!AtomicFile::WriteWhole(m_file, out, error)) {
        Debug::LogWarning("Analytics: cannot trim the events file " + m_file.string() + ": " + error);
        // Back to the total from the file's own first line. `m_lines` and `m_bytes` stay over the
        // cap, so the next successful append tries the trim again.
        m_dropped = droppedBefore;
        return;
    }
    m_lines = lines.size() - first + 1;
    m_bytes = out.size();
    Debug::LogWarning("Analytics: the events file " + m_file.string() + " passed its cap; the oldest " +
                      std::to_string(dropped) + " events were dropped (" + std::to_string(m_dropped) +
                      " in all)");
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
    // Null params become an empty array, so the field is present in every record; ApplyCaps relies
    // on this call and then puts its count there.
    record["params"] = params ? params->ToJson() : nlohmann::ordered_json::array();
    return record;
}

}  // namespace vx
