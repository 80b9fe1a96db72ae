#pragma once
// The social SDK's application events. Its initialisation completes asynchronously: Initialize()
// returns at once, and the SDK reports itself initialised, and runs the completion handlers on
// the main thread, at the next Update() (the next frame). Until then it takes no events: what is
// logged before is dropped, not replayed.
//
// Events go to the social endpoint when the app settings give one (queued and uploaded in
// batches like the mobile service's, EventUploadQueue.h), otherwise to an events file in the data
// folder. Records: {"time", "name", "value_to_sum" (only when given), "params": [[name, value], ...]};
// opening the app is the event "fb_mobile_activate_app". Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AnalyticsSink.h"
#include "platform/HttpClient.h"
#include "services/EventLogFile.h"
#include "services/EventUploadQueue.h"

namespace vx {

class SocialSdkService final : public SocialSdkSink {
public:
    static constexpr const char* c_eventsFileName = "social_events.jsonl";
    static constexpr const char* c_queueFileName = "social_events_queue.jsonl";
    static constexpr const char* c_activateAppEvent = "fb_mobile_activate_app";

    /// With an `endpoint` (and `http`), events are uploaded; otherwise written to the events file.
    SocialSdkService(const std::filesystem::path& dataFolder, HttpClient* http, const std::string& endpoint);

    bool IsInitialized() const override { return m_initialized; }
    void Initialize(std::function<void()> onDone) override;
    void ActivateApp() override;
    void LogAppEvent(std::string_view name, std::optional<double> valueToSum,
                     const AnalyticsParams* params) override;

    /// Completes a pending initialisation and uploads what is due. Once a frame.
    void Update();

private:
    void Record(nlohmann::ordered_json record);

    bool m_initialized = false;
    bool m_initPending = false;
    std::vector<std::function<void()>> m_onDone;
    EventLogFile m_file;
    std::unique_ptr<EventUploadQueue> m_upload;
};

}  // namespace vx
