/*
 * Reads each identifier from the app settings with a built-in default, and checks the form of two
 * of them. Nothing is cached, so a call made before the settings service is registered gets the
 * default and a later one can get the configured value.
 */
#include "core/CoreToolsConfig.h"

#include "engine/Log.h"
#include "platform/AppSettings.h"
#include "platform/Services.h"

namespace vx {

namespace {

std::string Identifier(std::string_view name, std::string_view def) {
    const AppSettings* settings = Services::Get<AppSettings>();
    if (!settings) return std::string(def);
    return settings->GetString("/identifiers/" + std::string(name), def);
}

bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

std::string CoreToolsConfig::BundleID_IOS() {
    return Identifier("BundleID_IOS", "com.tqb.Vostrelanix");
}
std::string CoreToolsConfig::BundleID_Android() {
    return Identifier("BundleID_Android", "com.tqb.Vostrelanix");
}
std::string CoreToolsConfig::AppID_IOS() {
    return Identifier("AppID_IOS", "");
}
std::string CoreToolsConfig::FlurryID_IOS() {
    return Identifier("FlurryID_IOS", "");
}
std::string CoreToolsConfig::FlurryID_Android() {
    return Identifier("FlurryID_Android", "");
}
std::string CoreToolsConfig::AppMetricaID() {
    return Identifier("AppMetricaID", "");
}

bool CoreToolsConfig::IsCanonicalUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 8 + 1 + 4 = 13, 18 and 23, and
        // make 32 + 4 = 36 characters in all.
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // A hyphen position accepts nothing but a hyphen, and the other positions nothing but
        // lower-case hexadecimal digits, so a key with an upper-case letter fails.
        if (hyphen ? text[i] != '-' : !IsLowerHex(text[i])) return false;
    }
    return true;
}

bool CoreToolsConfig::IsStoreNumber(std::string_view text) {
    if (text.size() != 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The two checks are independent, so the result is 0, 1 or 2. The message for the key gives its
// length alone, whereas the store number is printed as it stands.
int CoreToolsConfig::ReportMalformedIdentifiers() {
    int malformed = 0;
    std::string key = AppMetricaID();
    if (!IsCanonicalUuid(key)) {
        ++malformed;
        Debug::LogError("App settings: identifiers/AppMetricaID (" + std::to_string(key.size()) +
                        " characters) is not a lower-case UUID of the form "
                        "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx; the mobile analytics service will refuse it");
    }
    std::string store = AppID_IOS();
    if (!IsStoreNumber(store)) {
        ++malformed;
        Debug::LogError("App settings: identifiers/AppID_IOS \"" + store +
                        "\" is not the iOS store number of 10 decimal digits");
    }
    return malformed;
}

}  // namespace vx
