/*
 * Turns analytics calls into JSON records on one upload queue and keeps the fields sent beside
 * each batch current. Activate() and SendEvent() both go through Touch(), which decides whether a
 * new visit begins and pushes its record ahead of the event. All times handed to the queue come
 * from the same real-time clock.
 */
#include "services/QueuedMobileAnalytics.h"

#include "engine/Time.h"
#include "services/EventLogFile.h"

namespace vx {

namespace {
EventUploadQueue::Options QueueOptions(std::string endpoint) {
    EventUploadQueue::Options options;
    options.endpoint = std::move(endpoint);
    options.serviceName = "Mobile analytics";
    return options;
}
}  // namespace

QueuedMobileAnalytics::QueuedMobileAnalytics(const std::filesystem::path& dataFolder, HttpClient* http,
                                             std::string endpoint)
    : m_queue(dataFolder / c_queueFileName, http, QueueOptions(std::move(endpoint))) {
    // Nothing leaves the device before the service knows its key.
    m_queue.SetSendingEnabled(false);
}

// The order matters: Touch() reads the timeout from m_config and does nothing while m_activations
// is 0. Activating again replaces the options but keeps the visit unless it has expired.
void QueuedMobileAnalytics::Activate(const MobileAnalyticsConfig& config) {
    m_config = config;
    ++m_activations;
    m_queue.SetSendingEnabled(m_config.statisticsSending);
    UpdateBatchFields();
    Touch(Time::realtimeSinceStartup());
}

void QueuedMobileAnalytics::SetUserProfileID(std::string_view id) {
    m_profileId = std::string(id);
    UpdateBatchFields();
}

void QueuedMobileAnalytics::SendEvent(std::string_view name, const AnalyticsParams* params) {
    const double now = Time::realtimeSinceStartup();
    // Must run before m_visit is read below, so that an event after a long pause carries the new
    // visit.
    Touch(now);
    nlohmann::ordered_json record;
    record["type"] = "event";
    record["time"] = UtcTimestamp();
    record["visit"] = m_visit;
    record["name"] = name;
    record["params"] = params ? params->ToJson() : nlohmann::ordered_json::array();
    m_queue.Push(std::move(record), now);
}

void QueuedMobileAnalytics::Update() {
    m_queue.Update(Time::realtimeSinceStartup());
}

void QueuedMobileAnalytics::Flush() {
    m_queue.Flush(Time::realtimeSinceStartup());
}

void QueuedMobileAnalytics::Touch(double now) {
    // Compared before m_lastActivity is overwritten. With a timeout of 300 and the last activity
    // at 100, an event at 400 stays in the visit and one at 401 starts another.
    const bool expired = now - m_lastActivity > static_cast<double>(m_config.sessionTimeoutSeconds);
    m_lastActivity = now;
    // Before the first activation there is no visit yet; those events carry none.
    if (m_activations == 0 || (!m_visit.empty() && !expired)) return;
    m_visit = UtcTimestamp();
    nlohmann::ordered_json record;
    record["type"] = "visit_start";
    record["time"] = m_visit;
    record["visit"] = m_visit;
    m_queue.Push(std::move(record), now);
}

void QueuedMobileAnalytics::UpdateBatchFields() {
    nlohmann::ordered_json fields;
    fields["api_key"] = m_config.apiKey;
    fields["profile_id"] = m_profileId;
    fields["app_version"] = VX_VERSION;
    fields["crash_reporting"] = m_config.crashReporting;
    fields["location_tracking"] = m_config.locationTracking;
    fields["first_activation_as_update"] = m_config.handleFirstActivationAsUpdate;
    m_queue.SetBatchFields(std::move(fields));
}

}  // namespace vx
