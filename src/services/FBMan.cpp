#include "services/FBMan.h"

#include "core/BootHooks.h"
#include "platform/Services.h"

namespace vx {

namespace {
const bool s_registered = [] {
    BootHooks::socialInit = [] { FBMan::Instance().InitFB(); };
    return true;
}();
}  // namespace

FBMan& FBMan::Instance() {
    // No state of its own, so one instance serves every run.
    static FBMan instance;
    return instance;
}

void FBMan::InitFB() {
    SocialSdkSink* sdk = Services::Get<SocialSdkSink>();
    if (!sdk) return;
    if (sdk->IsInitialized()) {
        sdk->ActivateApp();
        return;
    }
    sdk->Initialize([] {
        // The run's SDK, asked again: the handler may come after the services were rewired.
        if (SocialSdkSink* ready = Services::Get<SocialSdkSink>(); ready && ready->IsInitialized())
            ready->ActivateApp();
    });
}

void FBMan::SendEvent(std::string_view name) {
    SendEvent(name, nullptr);
}

void FBMan::SendEvent(std::string_view name, const AnalyticsParams* parameters) {
    SocialSdkSink* sdk = Services::Get<SocialSdkSink>();
    if (sdk && sdk->IsInitialized()) sdk->LogAppEvent(name, std::nullopt, parameters);
}

}  // namespace vx
