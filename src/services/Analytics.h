#pragma once
// Analytics: the one dispatcher of the game's analytics events. Every event goes, with the same
// name and the same parameters, to the engine's analytics, then the mobile analytics service
// (AppMetricaAnalytics), then the social SDK (FBMan), and to the run's trace as kind "event".
// In development builds an event with parameters is also printed to the debug log as one text:
//
//     event: level_start
//     is_level_restart False
//     level_number 3
//
// The pair form builds the parameters in argument order; a name given twice is a mistake of the
// caller: it is logged as an error and the event is not sent at all.
//
// A scene component whose start starts the mobile analytics service once per process (as the
// profile's start-up does; whichever comes first). All operations are static; main thread only.

#include <string_view>
#include <utility>

#include "engine/Component.h"
#include "platform/AnalyticsSink.h"

namespace vx {

class Analytics : public Component {
public:
    void Start() override { Initialize(); }

    /// Starts the mobile analytics service, once per process.
    static void Initialize();
    static bool IsInitialized();

    static void SendEvent(std::string_view eventName);
    /// `parameters` may be null (the same as no parameters).
    static void SendEvent(std::string_view eventName, const AnalyticsParams* parameters);
    static void SendEvent(std::string_view eventName, const AnalyticsParams& parameters) {
        SendEvent(eventName, &parameters);
    }
    /// SendEvent(name, param1, value1, ..., paramN, valueN) for N from 1 to 9.
    template <class... Rest>
    static void SendEvent(std::string_view eventName, std::string_view param1, AnalyticsValue value1,
                          Rest&&... rest) {
        static_assert(sizeof...(Rest) % 2 == 0, "parameters come in name, value pairs");
        static_assert(sizeof...(Rest) <= 16, "at most nine parameters");
        AnalyticsParams parameters;
        if (AddPairs(eventName, parameters, param1, std::move(value1), std::forward<Rest>(rest)...))
            SendEvent(eventName, &parameters);
    }

    /// The debug text of an event with parameters ("event: " NAME, then "\n" NAME " " VALUE each).
    static std::string DebugText(std::string_view eventName, const AnalyticsParams& parameters);

    /// Adds one pair; false (with the error logged) when the name is there already.
    static bool AddPair(std::string_view eventName, AnalyticsParams& parameters, std::string_view name,
                        AnalyticsValue value);

private:
    static bool AddPairs(std::string_view, AnalyticsParams&) { return true; }
    template <class... Rest>
    static bool AddPairs(std::string_view eventName, AnalyticsParams& parameters, std::string_view name,
                         AnalyticsValue value, Rest&&... rest) {
        if (!AddPair(eventName, parameters, name, std::move(value))) return false;
        return AddPairs(eventName, parameters, std::forward<Rest>(rest)...);
    }
};

}  // namespace vx
