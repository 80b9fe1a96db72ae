// The app settings file, read and then asked for the values the game reads at start.

#include "FuzzSupport.h"
#include "platform/AppSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = vx::fuzz::WriteInput("app.json", data, size);
    vx::AppSettings settings;
    std::string error;
    if (!settings.Load(file, &error)) return 0;
    (void)settings.GetString("/remote_config/url");
    (void)settings.GetInt("/window/width", 540);
    (void)settings.GetDouble("/window/scale", 1.0);
    (void)settings.GetBool("/development_build");
    (void)settings.Has("/analytics/mobile_endpoint");
    (void)settings.GetString("");
    return 0;
}
