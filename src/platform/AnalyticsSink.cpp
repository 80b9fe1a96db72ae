/*
 * Converts analytics values to text and JSON and keeps an event's parameters in order with unique
 * names. Both conversions visit the stored variant with one overload per kind, so a flag is never
 * written as a number.
 */
#include "platform/AnalyticsSink.h"

#include <cmath>

#include "platform/NumberText.h"

namespace vx {

namespace {

std::string DoubleText(double value) {
    // NaN equals nothing, itself included, so it needs its own test ahead of the comparisons
    // below.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Whole numbers print without a fraction or an exponent while they are exact.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::string out = WholeDecimal(value);
        // Negative zero passes the whole-number test, and its sign is dropped here.
        return out == "-0" ? "0" : out;
    }
    std::string out = ShortestDecimal(value);
    for (char& c : out)
        if (c == 'e') c = 'E';
    return out;
}

}  // namespace

std::string AnalyticsValue::ToText() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const { return DoubleText(v); }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, m_value);
}

nlohmann::ordered_json AnalyticsValue::ToJson() const {
    struct Visitor {
        nlohmann::ordered_json operator()(std::monostate) const { return nullptr; }
        nlohmann::ordered_json operator()(bool v) const { return v; }
        nlohmann::ordered_json operator()(int64_t v) const { return v; }
        nlohmann::ordered_json operator()(double v) const { return v; }
        nlohmann::ordered_json operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, m_value);
}

bool AnalyticsParams::TryAdd(std::string name, AnalyticsValue value) {
    // The first value given for a name stays; a later one is refused, not merged.
    if (Find(name)) return false;
    m_entries.emplace_back(std::move(name), std::move(value));
    return true;
}

// The returned pointer leads into the list, so a later TryAdd can invalidate it.
const AnalyticsValue* AnalyticsParams::Find(std::string_view name) const {
    for (const auto& [n, v] : m_entries)
        if (n == name) return &v;
    return nullptr;
}

nlohmann::ordered_json AnalyticsParams::ToJson() const {
    // Starting from an explicit array makes an empty list come out as [] and not null.
    auto out = nlohmann::ordered_json::array();
    for (const auto& [n, v] : m_entries)
        out.push_back(nlohmann::ordered_json::array({n, v.ToJson()}));
    return out;
}

}  // namespace vx
