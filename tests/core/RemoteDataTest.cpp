/*
 * Follows remote settings from a local HTTP server's answer to the values the game reads, with a
 * new document, an unchanged one, a stopped server and bad content. A launch registers an
 * HttpRemoteConfig over the test's data folder and then calls InitAll, so that completions reach
 * Interaction. Documents arrive through a real fetch or are applied directly, and both ways end
 * with a pump of the config. The RemoteData getters, the logged completion line and Interaction's
 * updated mark then show the outcome.
 */
#include "core/RemoteData.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "core/Interaction.h"
#include "core/ProfileFixture.h"
#include "platform/CurlHttpClient.h"
#include "platform/HttpRemoteConfig.h"
#include "platform/LocalHttpServer.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

using test_support::RecordedStartingWith;

/// A configuration server with one document and its tag; answers If-None-Match with 304.
class ConfigServer {
public:
    // The handler runs on the server's own thread, hence the lock. m_server is declared last, so
    // the mutex, body and tag exist before a request can arrive and are destroyed after the
    // server.
    ConfigServer()
        : m_server([this](httplib::Server& s) {
              s.Get("/config", [this](const httplib::Request& req, httplib::Response& res) {
                  std::lock_guard lock(m_mutex);
                  // A request without the header reads as an empty string, which matches none of
                  // the quoted tags used here, so a first fetch gets the body.
                  if (req.get_header_value("If-None-Match") == m_etag) {
                      res.status = 304;
                      return;
                  }
                  res.set_header("ETag", m_etag);
                  res.set_content(m_body, "application/json");
              });
          }) {}
    void Serve(std::string body, std::string etag) {
        // Body and tag change under one lock, so no request can pair the new body with the old
        // tag.
        std::lock_guard lock(m_mutex);
        m_body = std::move(body);
        m_etag = std::move(etag);
    }
    std::string Url() const { return m_server.Url("/config"); }
    void Stop() { m_server.Stop(); }

private:
    std::mutex m_mutex;
    std::string m_body = "{}";
    std::string m_etag = "\"0\"";
    test_support::LocalHttpServer m_server;
};

class RemoteDataTest : public test_support::ProfileTest {
protected:
    /// A new process whose remote configuration asks `url`, with the profile started.
    HttpRemoteConfig& LaunchWithRemote(const std::string& url) {
        // Launch leaves RemoteConfig registered, so the previous one is removed here; a reference
        // returned by an earlier call must not be used afterwards.
        Services::Remove<RemoteConfig>();
        Launch("2026-12-23T10:00:00");
        // Data() is the same folder for every launch of a test, so a new config finds the document
        // the last one kept. InitAll has to follow Set, as it needs the registered config.
        auto* remote = Services::Set<RemoteConfig>(std::make_unique<HttpRemoteConfig>(&m_http, url, Data()));
        Interaction::Instance().InitAll();
        return *remote;
    }
    /// One fetch as the frames would take it in; returns the completion lines it logged.
    std::vector<std::string> FetchAndActivate(HttpRemoteConfig& remote) {
        LogCapture::StartRecording();
        remote.Fetch();
        // The transfer is run to its end before the config is pumped, and the lines are copied out
        // before recording stops.
        EXPECT_TRUE(m_http.PumpUntilIdle(10.0));
        remote.Pump();
        auto lines = RecordedStartingWith("REMOTE UPDATE");
        LogCapture::StopRecording();
        return lines;
    }
    /// A document applied as if fetched with status 200.
    void Apply(HttpRemoteConfig& remote, const std::string& json) {
        std::string error;
        // ASSERT_TRUE leaves only this helper when it fails; the calling test carries on.
        ASSERT_TRUE(remote.ApplyDocument(json, 200, error)) << error;
        remote.Pump();
    }

    ConfigServer m_server;
    CurlHttpClient m_http;
};

TEST_F(RemoteDataTest, A200ThenA304DriveTheCompletionLine) {
    m_server.Serve(R"({"price_skin_start": 150, "auto_ads_time_sec": 45, "is_use_ads": false})", "\"v1\"");
    HttpRemoteConfig& remote = LaunchWithRemote(m_server.Url());
    EXPECT_FALSE(Interaction::Instance().IsRemoteSettingsUpdated());
    EXPECT_EQ(RemoteData::SkinPriceStart(), 100);

    EXPECT_EQ(
        FetchAndActivate(remote),
        std::vector<std::string>({"REMOTE UPDATE / UPLOADED = TRUE / CHANGED =  TRUE / UPDATED = True"}));
    EXPECT_TRUE(Interaction::Instance().IsRemoteSettingsUpdated());
    EXPECT_EQ(RemoteData::SkinPriceStart(), 150);
    // The caller's argument is only a fallback: with 45 fetched, both 120 and 60 give 45.
    EXPECT_EQ(RemoteData::AutoAdsTime(120), 45);
    EXPECT_EQ(RemoteData::AutoAdsTime(60), 45);
    EXPECT_FALSE(RemoteData::IsUseAds());

    // The config now sends the tag v1 and the server answers 304; the last field stays True
    // although nothing was uploaded or changed.
    EXPECT_EQ(
        FetchAndActivate(remote),
        std::vector<std::string>({"REMOTE UPDATE / UPLOADED = FALSE / CHANGED =  FALSE / UPDATED = True"}));
    EXPECT_TRUE(Interaction::Instance().IsRemoteSettingsUpdated()) << "a 304 leaves the mark as it was";

    // The next launch starts from the kept document and hears "not modified".
    HttpRemoteConfig& relaunched = LaunchWithRemote(m_server.Url());
    EXPECT_EQ(RemoteData::SkinPriceStart(), 150);
    EXPECT_EQ(
        FetchAndActivate(relaunched),
        std::vector<std::string>({"REMOTE UPDATE / UPLOADED = FALSE / CHANGED =  FALSE / UPDATED = True"}));
    // Launch resets the process statics and a 304 sets no mark, so it stays false even though the
    // kept 150 is in use.
    EXPECT_FALSE(Interaction::Instance().IsRemoteSettingsUpdated());
}

TEST_F(RemoteDataTest, AnOfflineLaunchKeepsTheLastDocument) {
    m_server.Serve(R"({"ads_free_coins": 25, "price_skin_step": 30})", "\"v1\"");
    FetchAndActivate(LaunchWithRemote(m_server.Url()));
    std::string url = m_server.Url();
    m_server.Stop();

    HttpRemoteConfig& offline = LaunchWithRemote(url);
    // Unlike a 304, a fetch that gets no answer ends with UPDATED = False; the values kept on disk
    // are still read.
    EXPECT_EQ(
        FetchAndActivate(offline),
        std::vector<std::string>({"REMOTE UPDATE / UPLOADED = FALSE / CHANGED =  FALSE / UPDATED = False"}));
    EXPECT_EQ(RemoteData::CoinsPerAds(), 25);
    EXPECT_EQ(RemoteData::SkinPriceStep(), 30);
    EXPECT_FALSE(Interaction::Instance().IsRemoteSettingsUpdated());
}

TEST_F(RemoteDataTest, ABrokenDocumentOrAWrongKindReadsAsTheDefault) {
    test_support::ExpectErrorLog("the server's answer is not valid JSON");
    // The closing brace is missing. The status is 200 all the same, yet the fetch ends like a
    // failed one and the 150 is not picked up.
    m_server.Serve(R"({"price_skin_start": 150)", "\"broken\"");
    HttpRemoteConfig& remote = LaunchWithRemote(m_server.Url());
    EXPECT_EQ(
        FetchAndActivate(remote),
        std::vector<std::string>({"REMOTE UPDATE / UPLOADED = FALSE / CHANGED =  FALSE / UPDATED = False"}));
    EXPECT_EQ(RemoteData::SkinPriceStart(), 100);

    // Each value has the wrong JSON type for its key and none is converted: 0 is not taken as
    // false, the text 90 is not parsed and 4.5 is not cut down to 4.
    Apply(remote, R"({"is_use_ads": 0, "auto_ads_time_sec": "90", "auto_ads_level": 4.5,
                      "ads_free_coins": null, "price_skin_start": [150], "price_skin_step": true})");
    EXPECT_TRUE(RemoteData::IsUseAds());
    EXPECT_EQ(RemoteData::AutoAdsTime(120), 120);
    EXPECT_EQ(RemoteData::AutoAdsLevelStart(3), 3);
    EXPECT_EQ(RemoteData::CoinsPerAds(), 10);
    EXPECT_EQ(RemoteData::SkinPriceStart(), 100);
    EXPECT_EQ(RemoteData::SkinPriceStep(), 20);
}

// Each clamped key at its edges: a negative value is 0 (never a debt or a negative price), zero
// stays zero, a huge one is the key's ceiling.
TEST_F(RemoteDataTest, ClampedKeysHoldNegativeZeroAndHugeValuesToTheirRange) {
    struct Key {
        const char* name;
        int (*read)();
        int ceiling;
    };
    const Key keys[] = {
        {"ads_free_coins", &RemoteData::CoinsPerAds, RemoteData::c_maxCoinsPerAds},
        {"price_skin_start", &RemoteData::SkinPriceStart, RemoteData::c_maxPrice},
        {"price_skin_step", &RemoteData::SkinPriceStep, RemoteData::c_maxPrice},
    };
    struct Value {
        long long sent;
        int (*expected)(int ceiling);
    };
    const Value values[] = {
        {-1, [](int) { return 0; }},
        {-2147483648LL, [](int) { return 0; }},
        {0, [](int) { return 0; }},
        {7, [](int) { return 7; }},
        {2147483647, [](int ceiling) { return ceiling; }},
    };
    HttpRemoteConfig& remote = LaunchWithRemote("");
    for (const Key& key : keys)
        for (const Value& value : values) {
            SCOPED_TRACE(std::string(key.name) + " = " + std::to_string(value.sent));
            Apply(remote, "{\"" + std::string(key.name) + "\": " + std::to_string(value.sent) + "}");
            EXPECT_EQ(key.read(), value.expected(key.ceiling));
        }
}

TEST_F(RemoteDataTest, WithoutAServiceEveryReadIsItsDefault) {
    Launch("2026-12-23T10:00:00");
    EXPECT_TRUE(RemoteData::IsUseAds());
    EXPECT_EQ(RemoteData::AutoAdsTime(120), 120);
    EXPECT_EQ(RemoteData::AutoAdsLevelStart(3), 3);
    EXPECT_EQ(RemoteData::CoinsPerAds(), 10);
    EXPECT_EQ(RemoteData::SkinPriceStart(), 100);
    EXPECT_EQ(RemoteData::SkinPriceStep(), 20);
    EXPECT_EQ(Interaction::Instance().GetRemoteStr("config", "false"), "false");
    EXPECT_FALSE(Interaction::Instance().HasRemoteArrayParam("levels", ""));
    EXPECT_FALSE(Interaction::Instance().InitAll());
}

TEST_F(RemoteDataTest, ArrayParamsSplitAtEveryCommaWithoutTrimming) {
    HttpRemoteConfig& remote = LaunchWithRemote("");
    Apply(remote, R"({"trailing": "3,5,8,", "double": "3,,5", "blank": "3, 5", "two_trailing": "3,,",
                      "empty": "", "comma": ",", "number": 8})");
    struct Case {
        const char* key;
        const char* param;
        bool found;
    };
    // The text is cut at each comma, and an empty piece after the last comma is dropped. So
    // "3,5,8," has no empty entry, while "3,," has one after the 3, and a lone comma gives one.
    // Pieces keep their blanks, and a JSON number matches nothing.
    const Case cases[] = {
        {"trailing", "8", true},   {"trailing", "3", true},   {"trailing", "", false},
        {"trailing", "5,", false}, {"double", "", true},      {"double", "5", true},
        {"blank", "5", false},     {"blank", " 5", true},     {"two_trailing", "", true},
        {"empty", "", false},      {"comma", "", true},       {"number", "8", false},
        {"missing", "", false},    {"trailing", "8,", false},
    };
    Interaction& profile = Interaction::Instance();
    for (const Case& c : cases) {
        EXPECT_EQ(profile.HasRemoteArrayParam(c.key, c.param), c.found) << c.key << " / '" << c.param << "'";
    }
    EXPECT_TRUE(profile.HasRemoteArrayParam("trailing", 8));
    EXPECT_FALSE(profile.HasRemoteArrayParam("trailing", 38));
}

TEST_F(RemoteDataTest, RemoteSettingsUpdatedMarksAndLogs) {
    Launch("2026-12-23T10:00:00");
    // No client, address or folder is given and InitAll is not called, so Apply alone feeds the
    // config and Interaction hears nothing of it.
    auto* remote = Services::Set<RemoteConfig>(std::make_unique<HttpRemoteConfig>(nullptr, "", ""));
    Apply(*remote, R"({"inapp_rate_level_ios": 6})");  // nothing subscribed: no mark yet
    ASSERT_FALSE(Interaction::Instance().IsRemoteSettingsUpdated());

    LogCapture::StartRecording();
    Interaction::Instance().RemoteSettingsUpdated();
    // The second line carries the inapp_rate_level_ios value applied above. The whole log is
    // compared, so an extra line fails the test.
    EXPECT_EQ(LogCapture::Recorded(), std::vector<std::string>({"RemoteSettingsUpdated ++ !! --", ">>> 6"}));
    EXPECT_TRUE(Interaction::Instance().IsRemoteSettingsUpdated());
}

}  // namespace
}  // namespace vx
