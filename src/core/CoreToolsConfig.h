#pragma once
// CoreToolsConfig: the build's own identifiers and the analytics keys. They are settings of the
// app settings file (Services::Get<AppSettings>(), under "identifiers"), read at the moment of
// use; without the file or the entry the values below are used:
//
//   BundleID_IOS, BundleID_Android  "com.tqb.Vostrelanix"
//   AppID_IOS                       ""  (the iOS store number: 10 decimal digits)
//   FlurryID_IOS, FlurryID_Android  ""
//   AppMetricaID                    ""  (the mobile analytics key: a canonical lower-case UUID)
//
// Only AppMetricaID is read by the game (the analytics dispatch passes it to the mobile analytics
// service). ReportMalformedIdentifiers() checks the two that have a fixed form at start and logs
// one error line for each that is wrong. The key itself is never written to the log.
// Main thread only.

#include <string>
#include <string_view>

namespace vx {

class CoreToolsConfig {
public:
    static std::string BundleID_IOS();
    static std::string BundleID_Android();
    static std::string AppID_IOS();
    static std::string FlurryID_IOS();
    static std::string FlurryID_Android();
    static std::string AppMetricaID();

    /// Five groups of 8, 4, 4, 4 and 12 lower-case hexadecimal digits joined by hyphens.
    static bool IsCanonicalUuid(std::string_view text);
    /// Exactly 10 decimal digits.
    static bool IsStoreNumber(std::string_view text);

    /// Logs an error for a malformed AppMetricaID or AppID_IOS; returns how many were malformed.
    static int ReportMalformedIdentifiers();
};

}  // namespace vx
