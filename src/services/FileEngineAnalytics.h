#pragma once
// The engine's analytics service: every custom event becomes one line of the events file in the
// data folder (EventLogFile.h has the line format).

#include <filesystem>

#include "platform/AnalyticsSink.h"
#include "services/EventLogFile.h"

namespace vx {

class FileEngineAnalytics final : public EngineAnalyticsSink {
public:
    static constexpr const char* c_fileName = "analytics_events.jsonl";

    explicit FileEngineAnalytics(const std::filesystem::path& dataFolder) : m_file(dataFolder / c_fileName) {}

    void SendEvent(std::string_view name, const AnalyticsParams* params) override {
        m_file.Append(MakeEventRecord(name, params));
    }

    const std::filesystem::path& file() const { return m_file.path(); }

private:
    EventLogFile m_file;
};

}  // namespace vx
