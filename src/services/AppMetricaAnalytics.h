#pragma once
// AppMetricaAnalytics: starts the mobile analytics service with the game's settings and reports
// events to it (the service itself is Services::Get<MobileAnalyticsSink>(); a run without one
// skips these calls).
//
// The game's settings: the key CoreToolsConfig::AppMetricaID(), a 300-second inactivity timeout,
// crash reporting on, location tracking off, statistics sending on, and the first activation
// handled as an update only when `firstStart` is false. After each activation the user profile id
// is set to "". A scene component: each start of a scene holding one activates the service again.
// All operations are static; main thread only.

#include <string_view>
#include <utility>

#include "engine/Component.h"
#include "platform/AnalyticsSink.h"
#include "services/Analytics.h"

namespace vx {

class AppMetricaAnalytics : public Component {
public:
    void Start() override { Init(true); }

    /// The configuration Init activates the service with.
    static MobileAnalyticsConfig Configuration(bool firstStart);
    static void Init(bool firstStart);

    static void SendEvent(std::string_view eventName);
    static void SendEvent(std::string_view eventName, const AnalyticsParams& parameters);
    /// SendEvent(name, param1, value1, ..., paramN, valueN) for N from 1 to 8.
    template <class... Rest>
    static void SendEvent(std::string_view eventName, std::string_view param1, AnalyticsValue value1,
                          Rest&&... rest) {
        static_assert(sizeof...(Rest) % 2 == 0, "parameters come in name, value pairs");
        static_assert(sizeof...(Rest) <= 14, "at most eight parameters");
        AnalyticsParams parameters;
        if (AddPairs(eventName, parameters, param1, std::move(value1), std::forward<Rest>(rest)...))
            SendEvent(eventName, parameters);
    }

private:
    static bool AddPairs(std::string_view, AnalyticsParams&) { return true; }
    template <class... Rest>
    static bool AddPairs(std::string_view eventName, AnalyticsParams& parameters, std::string_view name,
                         AnalyticsValue value, Rest&&... rest) {
        if (!Analytics::AddPair(eventName, parameters, name, std::move(value))) return false;
        return AddPairs(eventName, parameters, std::forward<Rest>(rest)...);
    }
};

}  // namespace vx
