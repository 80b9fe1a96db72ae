/*
 * Collects application events once initialisation has completed and sends each one to the place
 * chosen in the constructor: an upload queue or the events file. Initialize() only marks the work
 * as pending and Update() finishes it, so nothing is accepted, and nothing queued goes out, unless
 * Update() is called every frame. ActivateApp() goes through LogAppEvent(), so the same check on
 * initialisation covers both.
 */
#include "services/SocialSdkService.h"

#include "engine/Time.h"

namespace vx {

SocialSdkService::SocialSdkService(const std::filesystem::path& dataFolder, HttpClient* http,
                                   const std::string& endpoint)
    : m_file(dataFolder / c_eventsFileName) {
    // Both are needed: with an endpoint but no HTTP client m_upload stays null, and Record()
    // writes to the file instead.
    if (!endpoint.empty() && http) {
        EventUploadQueue::Options options;
        options.endpoint = endpoint;
        options.serviceName = "Social SDK";
        m_upload = std::make_unique<EventUploadQueue>(dataFolder / c_queueFileName, http, options);
    }
}

void SocialSdkService::Initialize(std::function<void()> onDone) {
    if (onDone) m_onDone.push_back(std::move(onDone));
    m_initPending = true;
}

void SocialSdkService::Update() {
    if (m_initPending) {
        m_initPending = false;
        // Set before the handlers run, so a handler can already log events.
        m_initialized = true;
        // A handler may start another initialisation; it completes at the next update.
        auto handlers = std::move(m_onDone);
        m_onDone.clear();
        for (auto& handler : handlers)
            handler();
    }
    if (m_upload) m_upload->Update(Time::realtimeSinceStartup());
}

void SocialSdkService::ActivateApp() {
    LogAppEvent(c_activateAppEvent, std::nullopt, nullptr);
}

void SocialSdkService::LogAppEvent(std::string_view name, std::optional<double> valueToSum,
                                   const AnalyticsParams* params) {
    if (!m_initialized) return;
    nlohmann::ordered_json record;
    record["time"] = UtcTimestamp();
    record["name"] = name;
    if (valueToSum) record["value_to_sum"] = *valueToSum;
    record["params"] = params ? params->ToJson() : nlohmann::ordered_json::array();
    Record(std::move(record));
}

void SocialSdkService::Record(nlohmann::ordered_json record) {
    if (m_upload)
        m_upload->Push(std::move(record), Time::realtimeSinceStartup());
    else
        m_file.Append(record);
}

}  // namespace vx
