#pragma once
// FBMan: starts the social SDK and forwards events to it once it is ready. Until the SDK has
// reported its initialisation complete, events are not given to it (and not replayed later); the
// other analytics services still receive them. The SDK is Services::Get<SocialSdkSink>(); a run
// without one skips these calls. Main thread only.

#include <string_view>

#include "platform/AnalyticsSink.h"

namespace vx {

class FBMan {
public:
    /// The single instance, created on first use.
    static FBMan& Instance();

    /// Starts the SDK; once it is initialised, records that the app was opened.
    void InitFB();

    static void SendEvent(std::string_view name);
    /// `parameters` may be null.
    static void SendEvent(std::string_view name, const AnalyticsParams* parameters);

private:
    FBMan() = default;
};

}  // namespace vx
