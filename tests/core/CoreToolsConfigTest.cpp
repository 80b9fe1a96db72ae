/*
 * Puts identifier settings, shipped or made up for one case, in front of CoreToolsConfig and
 * checks how many identifiers it counts as malformed, what it logs and what its getters return.
 * The settings travel through the shared AppSettings service, so a test registers them before it
 * asks. Both that service and the log recorder outlive a single test, which is why TearDown clears
 * them.
 */
#include "core/CoreToolsConfig.h"

#include <gtest/gtest.h>

#include "core/ProfileFixture.h"
#include "platform/AppSettings.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

class CoreToolsConfigTest : public testing::Test {
protected:
    void TearDown() override {
        Services::Remove<AppSettings>();
        LogCapture::StopRecording();
    }
    /// Logs of one check with these identifiers.
    std::vector<std::string> Check(const nlohmann::json& identifiers, int expectedMalformed) {
        // A later call registers its settings over those of the call before, so a loop can run
        // case after case.
        Services::Set<AppSettings>(
            std::make_unique<AppSettings>(nlohmann::json{{"identifiers", identifiers}}));
        LogCapture::StartRecording();
        EXPECT_EQ(CoreToolsConfig::ReportMalformedIdentifiers(), expectedMalformed);
        auto lines = LogCapture::Recorded();
        LogCapture::StopRecording();
        return lines;
    }
};

TEST_F(CoreToolsConfigTest, TheShippedSettingsHoldWellFormedIdentifiers) {
    auto settings = std::make_unique<AppSettings>();
    std::string error;
    ASSERT_TRUE(settings->Load(std::filesystem::path(VX_DEFAULT_CONTENT) / "config" / "app.json", &error))
        << error;
    // Registered after the load has succeeded: ASSERT_TRUE leaves the test otherwise, and no
    // identifier is checked against a half-read file.
    Services::Set<AppSettings>(std::move(settings));
    EXPECT_EQ(CoreToolsConfig::ReportMalformedIdentifiers(), 0);
    EXPECT_EQ(CoreToolsConfig::BundleID_Android(), "com.tqb.Vostrelanix");
    EXPECT_EQ(CoreToolsConfig::BundleID_IOS(), "com.tqb.Vostrelanix");
    // Empty, yet the report above returned 0, so an empty value of this identifier does not count
    // as malformed.
    EXPECT_EQ(CoreToolsConfig::FlurryID_Android(), "");
}

TEST_F(CoreToolsConfigTest, MalformedKeysAreReportedWithoutShowingTheKey) {
    struct Case {
        const char* uuid;
        const char* store;
        int malformed;
    };
    // The first row is the well-formed pair. The rows after it spoil one of the two values, and
    // the last empties both, which counts 2.
    const Case cases[] = {
        {"5c2d9e3a-7f41-4b8e-9a06-1d3f8c2b7e54", "1499834152", 0},
        {"5C2D9E3A-7F41-4B8E-9A06-1D3F8C2B7E54", "1499834152", 1},  // upper case
        {"5c2d9e3a7f414b8e9a061d3f8c2b7e54", "1499834152", 1},      // no hyphens
        {"5c2d9e3a-7f41-4b8e-9a06-1d3f8c2b7e5g", "1499834152", 1},  // not hexadecimal
        {"{5c2d9e3a-7f41-4b8e-9a06-1d3f8c2b7e5}", "1499834152", 1},
        {"5c2d9e3a-7f41-4b8e-9a06-1d3f8c2b7e54", "149983415", 1},  // nine digits
        {"5c2d9e3a-7f41-4b8e-9a06-1d3f8c2b7e54", "149983415a", 1},
        {"", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uuid << " / " << c.store);
        if (c.malformed > 0) test_support::ExpectErrorLog("App settings: identifiers/");
        auto lines = Check({{"AppMetricaID", c.uuid}, {"AppID_IOS", c.store}}, c.malformed);
        EXPECT_EQ(lines.size(), static_cast<size_t>(c.malformed));
        for (const std::string& line : lines) {
            // An empty key is skipped because find("") matches at position 0 of any line and would
            // fail the check.
            if (*c.uuid) {
                EXPECT_EQ(line.find(c.uuid), std::string::npos) << "the analytics key stays out of the log";
            }
        }
    }
    // Without settings the identifiers have their built-in values.
    Services::Remove<AppSettings>();
    EXPECT_EQ(CoreToolsConfig::BundleID_Android(), "com.tqb.Vostrelanix");
    EXPECT_EQ(CoreToolsConfig::AppMetricaID(), "");
}

}  // namespace
}  // namespace vx
