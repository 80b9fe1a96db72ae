#pragma once
// Puts the three analytics services of a run in place: the engine's events file, the mobile
// service's queue with its uploads to "/analytics/mobile_endpoint" and the social SDK (its
// events file, or uploads to "/analytics/social_endpoint") of the app settings, all in the run's
// data folder, with an engine module that drives them every frame. The HTTP client is
// Services::Get<HttpClient>() (none: the events stay on the device). Call after the HTTP client
// is set; the services are removed again when the run ends.

namespace vx {

class App;
class AppSettings;

void InstallAnalytics(App& app, const AppSettings& settings);

}  // namespace vx
