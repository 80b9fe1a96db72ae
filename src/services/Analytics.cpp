/*
 * Passes each game event to the trace, to the engine's sink when one is registered, to AppMetrica
 * and to FBMan. Both SendEvent forms meet in the one taking a pointer, where null means no
 * parameters. Initialize() starts AppMetrica once, and sending does not check that it has run.
 */
#include "services/Analytics.h"

#include "core/BootHooks.h"
#include "engine/Log.h"
#include "engine/ProcessStatic.h"
#include "engine/Registry.h"
#include "engine/Trace.h"
#include "platform/Services.h"
#include "services/AppMetricaAnalytics.h"
#include "services/FBMan.h"

namespace vx {

namespace {

ProcessStatic<bool> _isInitialized(false);

const bool s_registered = [] {
    BootHooks::analyticsInitialize = [] { Analytics::Initialize(); };
    return Registry::Type<Analytics>("Analytics").Done();
}();

}  // namespace

void Analytics::Initialize() {
    if (*_isInitialized) return;
    *_isInitialized = true;
    AppMetricaAnalytics::Init(true);
}

bool Analytics::IsInitialized() {
    return *_isInitialized;
}

void Analytics::SendEvent(std::string_view eventName) {
    SendEvent(eventName, nullptr);
}

void Analytics::SendEvent(std::string_view eventName, const AnalyticsParams* parameters) {
    if (Debug::isDebugBuild() && parameters) Debug::Log(DebugText(eventName, *parameters));

    // Events without parameters are traced with an empty array, so the "params" key is present
    // either way.
    Trace::Emit("event", OrderedJson{{"name", eventName},
                                     {"params", parameters ? parameters->ToJson() : OrderedJson::array()}});

    if (auto* engine = Services::Get<EngineAnalyticsSink>()) engine->SendEvent(eventName, parameters);
    if (parameters) {
        AppMetricaAnalytics::SendEvent(eventName, *parameters);
        FBMan::SendEvent(eventName, parameters);
    } else {
        AppMetricaAnalytics::SendEvent(eventName);
        FBMan::SendEvent(eventName);
    }
}

// One line per parameter: an event "start" with a "level" whose text is 3 gives "event: start",
// then "level 3".
std::string Analytics::DebugText(std::string_view eventName, const AnalyticsParams& parameters) {
    std::string text = "event: ";
    text += eventName;
    for (const auto& [name, value] : parameters) {
        text += '\n';
        text += name;
        text += ' ';
        text += value.ToText();
    }
    return text;
}

// Only adds and reports; it sends nothing itself, so on false the caller has to leave the event
// out, as the message says.
bool Analytics::AddPair(std::string_view eventName, AnalyticsParams& parameters, std::string_view name,
                        AnalyticsValue value) {
    if (parameters.TryAdd(std::string(name), std::move(value))) return true;
    Debug::LogError("Analytics event '" + std::string(eventName) + "': the parameter '" + std::string(name) +
                    "' is given twice; the event is not sent");
    return false;
}

}  // namespace vx
