#pragma once
// The mobile analytics service: activated with the account's key and options, it keeps every
// reported event in a queue file in the data folder and uploads the queue in batches to the
// service's endpoint (EventUploadQueue.h). Nothing is lost offline: a failed upload keeps its
// batch, and what a run did not send goes out in a later run. Without an endpoint the events
// stay on the device.
//
// Visits: the first activation, and any activity after more than the configured inactivity
// timeout of real time without one, start a new visit; every record carries its visit's id.
// Events reported before the first activation are queued and go out once it has happened.
//
// Queue records: {"type": "visit_start", "time", "visit"} and
//                {"type": "event", "time", "visit", "name", "params": [[name, value], ...]}.
// An upload: {"api_key", "profile_id", "app_version", "crash_reporting", "location_tracking",
//             "first_activation_as_update", "events": [records...]}.
// Main thread only.

#include <filesystem>
#include <string>

#include "platform/AnalyticsSink.h"
#include "platform/HttpClient.h"
#include "services/EventUploadQueue.h"

namespace vx {

class QueuedMobileAnalytics final : public MobileAnalyticsSink {
public:
    static constexpr const char* c_queueFileName = "mobile_analytics_queue.jsonl";

    /// `http` may be null (events stay queued); `endpoint` may be empty (the same).
    QueuedMobileAnalytics(const std::filesystem::path& dataFolder, HttpClient* http, std::string endpoint);

    void Activate(const MobileAnalyticsConfig& config) override;
    void SetUserProfileID(std::string_view id) override;
    void SendEvent(std::string_view name, const AnalyticsParams* params) override;

    /// Starts an upload when one is due. Once a frame.
    void Update();
    /// Starts an upload of what waits now (when activated and nothing is in flight).
    void Flush();

    const MobileAnalyticsConfig& config() const { return m_config; }
    EventUploadQueue& queue() { return m_queue; }

private:
    void Touch(double now);
    void UpdateBatchFields();

    EventUploadQueue m_queue;
    MobileAnalyticsConfig m_config;
    std::string m_profileId;
    std::string m_visit;
    double m_lastActivity = 0;
    int m_activations = 0;
};

}  // namespace vx
