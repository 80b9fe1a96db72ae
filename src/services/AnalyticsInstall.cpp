/*
 * Builds the three analytics services as members of one engine module, publishes them through
 * Services and updates two of them each frame. Services only borrows the pointers, so the module
 * must outlive their registration.
 */
#include "services/AnalyticsInstall.h"

#include <memory>

#include "engine/App.h"
#include "engine/EngineModule.h"
#include "platform/AppSettings.h"
#include "platform/HttpClient.h"
#include "platform/Services.h"
#include "services/FileEngineAnalytics.h"
#include "services/QueuedMobileAnalytics.h"
#include "services/SocialSdkService.h"

namespace vx {

namespace {

// Owns the services for the run; completes the social SDK's start and uploads every frame.
class AnalyticsModule final : public EngineModule {
public:
    AnalyticsModule(const std::filesystem::path& dataFolder, HttpClient* http, const AppSettings& settings)
        : m_engine(dataFolder),
          m_mobile(dataFolder, http, settings.GetString("/analytics/mobile_endpoint")),
          m_social(dataFolder, http, settings.GetString("/analytics/social_endpoint")) {
        Services::SetBorrowed<EngineAnalyticsSink>(&m_engine);
        Services::SetBorrowed<MobileAnalyticsSink>(&m_mobile);
        Services::SetBorrowed<SocialSdkSink>(&m_social);
    }
    ~AnalyticsModule() override {
        // The destructor body runs before the members are destroyed, so no borrowed pointer to
        // them stays registered. The comparison leaves a service alone if another object has since
        // taken its place.
        if (Services::Get<EngineAnalyticsSink>() == &m_engine) Services::Remove<EngineAnalyticsSink>();
        if (Services::Get<MobileAnalyticsSink>() == &m_mobile) Services::Remove<MobileAnalyticsSink>();
        if (Services::Get<SocialSdkSink>() == &m_social) Services::Remove<SocialSdkSink>();
    }

    void OnFrameBegin() override {
        m_social.Update();
        m_mobile.Update();
    }

private:
    FileEngineAnalytics m_engine;
    QueuedMobileAnalytics m_mobile;
    SocialSdkService m_social;
};

}  // namespace

void InstallAnalytics(App& app, const AppSettings& settings) {
    // The HTTP client is looked up once, here, and may be null; a client registered later would
    // not reach these services.
    app.AddModule(
        std::make_unique<AnalyticsModule>(app.config().dataDir, Services::Get<HttpClient>(), settings));
}

}  // namespace vx
