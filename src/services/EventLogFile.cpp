#include "services/EventLogFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/Log.h"
#include "platform/DeviceClock.h"
#include "platform/LocalTime.h"
#include "platform/Services.h"

namespace vx {

bool EventLogFile::Append(const nlohmann::ordered_json& record) {
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line.push_back('\n');
    std::FILE* out = std::fopen(m_file.c_str(), "ab");
    bool ok = out && std::fwrite(line.data(), 1, line.size(), out) == line.size() && std::fflush(out) == 0;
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
    record["params"] = params ? params->ToJson() : nlohmann::ordered_json::array();
    return record;
}

}  // namespace vx
