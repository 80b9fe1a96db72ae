/*
 * Parses a JSON object from disk and answers typed lookups in it. Load replaces the held document
 * only after every check has passed, so a failed load leaves the earlier values in force. The
 * getters go through Find, check the value's kind and hand back a copy or the caller's default.
 */
#include "platform/AppSettings.h"

#include <fstream>

#include "engine/JsonParse.h"

namespace vx {

bool AppSettings::Load(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read the app settings " + file.string();
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string reason;
    std::optional<nlohmann::json> parsed = ParseJson(text, &reason);
    if (!parsed) {
        if (error) *error = file.string() + ": not valid JSON: " + reason;
        return false;
    }
    nlohmann::json doc = std::move(*parsed);
    if (!doc.is_object()) {
        if (error) *error = file.string() + ": the app settings are a JSON object";
        return false;
    }
    m_doc = std::move(doc);
    m_file = file;
    return true;
}

const nlohmann::json* AppSettings::Find(std::string_view pointer) const {
    // A malformed pointer, such as "window" without its leading slash, makes the library throw;
    // catching it here turns that into a missing value. The returned address points into m_doc, so
    // it must not be kept across a Load.
    try {
        nlohmann::json::json_pointer p{std::string(pointer)};
        if (!m_doc.contains(p)) return nullptr;
        return &m_doc.at(p);
    } catch (const nlohmann::json::exception&) {
        return nullptr;
    }
}

bool AppSettings::Has(std::string_view pointer) const {
    return Find(pointer) != nullptr;
}

std::string AppSettings::GetString(std::string_view pointer, std::string_view def) const {
    const auto* v = Find(pointer);
    return v && v->is_string() ? v->get<std::string>() : std::string(def);
}

int AppSettings::GetInt(std::string_view pointer, int def) const {
    const auto* v = Find(pointer);
    // A number written with a fraction is not an integer here: 30.0 gives the default, while
    // GetDouble accepts both 30 and 30.0.
    return v && v->is_number_integer() ? v->get<int>() : def;
}

double AppSettings::GetDouble(std::string_view pointer, double def) const {
    const auto* v = Find(pointer);
    return v && v->is_number() ? v->get<double>() : def;
}

bool AppSettings::GetBool(std::string_view pointer, bool def) const {
    const auto* v = Find(pointer);
    return v && v->is_boolean() ? v->get<bool>() : def;
}

}  // namespace vx
