#pragma once
// The analytics services that every game event goes to, behind one interface.
//
// An event is a name and an optional, ordered list of named parameters whose values keep their
// kinds (a flag, an integer, a double, a text, or nothing). Three services receive each event, in
// this order: the engine's own analytics (EngineAnalyticsSink), the mobile analytics service
// (MobileAnalyticsSink) and the social SDK's application events (SocialSdkSink). Each is found
// through Services::Get<...>() by its role; a role without a service is skipped.
//
// Services are fire-and-forget: they never report to the caller. Delivery, batching and offline
// storage are theirs. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace vx {

/// One parameter value with its kind.
class AnalyticsValue {
public:
    using Variant = std::variant<std::monostate, bool, int64_t, double, std::string>;

    AnalyticsValue() = default;
    AnalyticsValue(std::nullptr_t) {}
    AnalyticsValue(bool value) : m_value(value) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
        AnalyticsValue(T value)
        : m_value(static_cast<int64_t>(value)) {}
    AnalyticsValue(float value) : m_value(static_cast<double>(value)) {}
    AnalyticsValue(double value) : m_value(value) {}
    AnalyticsValue(const char* value) : m_value(value ? Variant(std::string(value)) : Variant()) {}
    AnalyticsValue(std::string value) : m_value(std::move(value)) {}
    AnalyticsValue(std::string_view value) : m_value(std::string(value)) {}

    const Variant& value() const { return m_value; }

    /// The value's default text: True or False, a decimal integer, the shortest decimal of a
    /// double (a whole double without a fraction: 1700000000), the text itself; nothing for an
    /// absent value.
    std::string ToText() const;
    /// The value as JSON of its kind: true/false, an integer, a double (3.0 keeps its ".0"),
    /// a string, or null.
    nlohmann::ordered_json ToJson() const;

    bool operator==(const AnalyticsValue&) const = default;

private:
    Variant m_value;
};

/// Named parameters in the order they were added; names are unique within one event.
class AnalyticsParams {
public:
    using Entry = std::pair<std::string, AnalyticsValue>;

    /// Adds a pair at the end. False, and nothing added, when `name` is there already.
    bool TryAdd(std::string name, AnalyticsValue value);
    const AnalyticsValue* Find(std::string_view name) const;

    const std::vector<Entry>& entries() const { return m_entries; }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    /// [[name, value], ...] in order, values as AnalyticsValue::ToJson.
    nlohmann::ordered_json ToJson() const;

private:
    std::vector<Entry> m_entries;
};

/// What every analytics service takes: one event, with its parameters or none (null).
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void SendEvent(std::string_view name, const AnalyticsParams* params) = 0;
};

/// The engine's analytics: custom events, taken as they are.
class EngineAnalyticsSink : public AnalyticsSink {};

/// How the mobile analytics service is started. The member defaults are the service's own.
struct MobileAnalyticsConfig {
    /// The account's API key.
    std::string apiKey;
    /// Seconds without activity after which a return to the game counts as a new visit.
    int sessionTimeoutSeconds = 10;
    bool crashReporting = true;
    bool locationTracking = true;
    /// Whether collected statistics are sent at all (off: they stay on the device).
    bool statisticsSending = true;
    bool handleFirstActivationAsUpdate = false;
};

/// The mobile analytics service: activate with a configuration, then report events. Events
/// reported before the first activation are kept until then.
class MobileAnalyticsSink : public AnalyticsSink {
public:
    /// May be called more than once; each call applies the configuration again.
    virtual void Activate(const MobileAnalyticsConfig& config) = 0;
    virtual void SetUserProfileID(std::string_view id) = 0;
    /// Reports an event (SendEvent does the same).
    void ReportEvent(std::string_view name, const AnalyticsParams* params) { SendEvent(name, params); }
};

/// The social SDK's application events. Its initialisation completes later, on the main thread;
/// until then it takes no events.
class SocialSdkSink : public AnalyticsSink {
public:
    virtual bool IsInitialized() const = 0;
    /// Starts the initialisation; `onDone` runs once, on the main thread, when it has ended
    /// (successfully or not: ask IsInitialized()).
    virtual void Initialize(std::function<void()> onDone) = 0;
    /// Records that the application was opened.
    virtual void ActivateApp() = 0;
    /// Logs an application event, with a value to sum or none, and its parameters or none.
    virtual void LogAppEvent(std::string_view name, std::optional<double> valueToSum,
                             const AnalyticsParams* params) = 0;
    void SendEvent(std::string_view name, const AnalyticsParams* params) override {
        LogAppEvent(name, std::nullopt, params);
    }
};

}  // namespace vx
