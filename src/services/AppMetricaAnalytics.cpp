/*
 * Passes activation and events on to whichever MobileAnalyticsSink is registered. The service is
 * looked up on each call and never kept, so it may be installed or removed between calls.
 */
#include "services/AppMetricaAnalytics.h"

#include "core/CoreToolsConfig.h"
#include "engine/Registry.h"
#include "platform/Services.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<AppMetricaAnalytics>("AppMetricaAnalytics").Done();
}  // namespace

MobileAnalyticsConfig AppMetricaAnalytics::Configuration(bool firstStart) {
    MobileAnalyticsConfig config;
    config.apiKey = CoreToolsConfig::AppMetricaID();
    config.sessionTimeoutSeconds = 300;
    config.crashReporting = true;
    config.locationTracking = false;
    config.statisticsSending = true;
    // The flag is inverted: firstStart true gives false here, so the activation counts as a new
    // install.
    config.handleFirstActivationAsUpdate = !firstStart;
    return config;
}

void AppMetricaAnalytics::Init(bool firstStart) {
    MobileAnalyticsSink* service = Services::Get<MobileAnalyticsSink>();
    if (!service) return;
    // Activation comes before the profile id is set, and the configuration is built afresh for it.
    service->Activate(Configuration(firstStart));
    service->SetUserProfileID("");
}

void AppMetricaAnalytics::SendEvent(std::string_view eventName) {
    if (auto* service = Services::Get<MobileAnalyticsSink>()) service->ReportEvent(eventName, nullptr);
}

void AppMetricaAnalytics::SendEvent(std::string_view eventName, const AnalyticsParams& parameters) {
    if (auto* service = Services::Get<MobileAnalyticsSink>()) service->ReportEvent(eventName, &parameters);
}

}  // namespace vx
