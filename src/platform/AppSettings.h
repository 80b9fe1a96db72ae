#pragma once
// The app settings file (content/config/app.json, or --settings FILE): build identifiers and
// keys, service endpoints, advert options, window size, development-build switch. Read once at
// start; reached through Services::Get<AppSettings>().
//
// Values are looked up by JSON pointer ("/analytics/mobile_endpoint"); a missing value or one of
// another kind gives the caller's default. Main thread only.

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vx {

class AppSettings {
public:
    AppSettings() = default;
    explicit AppSettings(nlohmann::json document) : m_doc(std::move(document)) {}

    /// Reads the file; false with the reason (file named) when it is missing or not a JSON object.
    bool Load(const std::filesystem::path& file, std::string* error);

    std::string GetString(std::string_view pointer, std::string_view def = "") const;
    int GetInt(std::string_view pointer, int def = 0) const;
    double GetDouble(std::string_view pointer, double def = 0) const;
    bool GetBool(std::string_view pointer, bool def = false) const;
    bool Has(std::string_view pointer) const;
    const nlohmann::json& document() const { return m_doc; }
    /// The file the settings came from ("" when built in memory).
    const std::filesystem::path& file() const { return m_file; }

private:
    const nlohmann::json* Find(std::string_view pointer) const;
    nlohmann::json m_doc = nlohmann::json::object();
    std::filesystem::path m_file;
};

}  // namespace vx
