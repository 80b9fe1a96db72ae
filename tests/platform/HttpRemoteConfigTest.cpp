/*
 * Runs the configuration service through the real HTTP client against a small server on this
 * machine. A fetch takes three steps in a fixed order: `Fetch` starts the request, `PumpUntilIdle`
 * lets the client finish it, and the service's own `Pump` makes the new values readable and
 * notifies the subscribers. A scratch folder keeps the last good document between service objects,
 * so building a second one on the same folder plays a relaunch. Tests that need no server hand a
 * document straight to the service, which still waits for `Pump`.
 */
#include "platform/HttpRemoteConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <mutex>
#include <tuple>

#include "platform/CurlHttpClient.h"
#include "platform/LocalHttpServer.h"
#include "platform/ScratchFolder.h"
#include "support/ErrorLogListener.h"
#include "support/SpdlogCapture.h"

namespace vx {
namespace {

using test_support::LocalHttpServer;
using test_support::ScratchFolder;

using Completion = std::tuple<bool, bool, int>;  // wasUpdatedFromServer, settingsChanged, httpStatus

/// A configuration server that answers If-None-Match like a real one.
class ConfigServer {
public:
    ConfigServer()
        : m_server([this](httplib::Server& s) {
              s.Get("/config", [this](const httplib::Request& req, httplib::Response& res) {
                  // Requests are handled on the server's own threads while the test changes the
                  // answer, so the shared fields are used under the lock.
                  std::lock_guard lock(m_mutex);
                  // Recorded before any answer is chosen, so refused requests count too. It is
                  // empty when the request carried no such header.
                  m_lastIfNoneMatch = req.get_header_value("If-None-Match");
                  // An error status wins over a matching tag and is sent without body or tag.
                  if (m_status != 200) {
                      res.status = m_status;
                      return;
                  }
                  // The test for an empty tag matters: a request without the header reads as an
                  // empty string, which would equal an empty tag and be answered with 304.
                  if (!m_etag.empty() && m_lastIfNoneMatch == m_etag) {
                      res.status = 304;
                      return;
                  }
                  if (!m_etag.empty()) res.set_header("ETag", m_etag);
                  // The body goes out exactly as given, so a test can serve text that is not JSON
                  // at all.
                  res.set_content(m_body, "application/json");
              });
          }) {}

    // Body, tag and status change under one lock, so a request cannot get a new body with an old
    // tag.
    void Serve(std::string body, std::string etag, int status = 200) {
        std::lock_guard lock(m_mutex);
        m_body = std::move(body);
        m_etag = std::move(etag);
        m_status = status;
    }
    std::string LastIfNoneMatch() {
        std::lock_guard lock(m_mutex);
        return m_lastIfNoneMatch;
    }
    std::string Url() const { return m_server.Url("/config"); }
    void Stop() { m_server.Stop(); }

private:
    std::mutex m_mutex;
    std::string m_body = "{}";
    std::string m_etag;
    int m_status = 200;
    std::string m_lastIfNoneMatch;
    // Declared last, so it is built after the mutex and the fields its handler uses, and destroyed
    // before them.
    LocalHttpServer m_server;
};

class HttpRemoteConfigTest : public testing::Test {
protected:
    // Each call builds a new service on the same folder and client, as a relaunch would. All of
    // them report to the one list in the fixture, so a test that counts notifications has to clear
    // it first.
    std::unique_ptr<HttpRemoteConfig> Launch(const std::string& url) {
        auto config = std::make_unique<HttpRemoteConfig>(&m_http, url, m_folder.Path());
        config->Subscribe([this](bool fromServer, bool changed, int status) {
            m_completions.emplace_back(fromServer, changed, status);
        });
        return config;
    }

    /// One fetch as the game's frames would see it; returns its notification.
    Completion FetchAndActivate(HttpRemoteConfig& config) {
        // Emptied first, so that the single notification expected below belongs to this fetch.
        m_completions.clear();
        config.Fetch();
        EXPECT_TRUE(m_http.PumpUntilIdle(10.0));
        config.Pump();
        EXPECT_EQ(m_completions.size(), 1u);
        // A failed expectation does not stop the function, so the empty list is handled here. The
        // default result equals that of an unreachable server; the count above tells them apart.
        return m_completions.empty() ? Completion{} : m_completions.back();
    }

    ScratchFolder m_folder;
    ConfigServer m_server;
    CurlHttpClient m_http;
    std::vector<Completion> m_completions;
};

TEST_F(HttpRemoteConfigTest, A200ThenA304DeliverTheirNotifications) {
    m_server.Serve(R"({"price_skin_start": 150, "is_use_ads": false})", "\"v1\"");
    auto config = Launch(m_server.Url());

    config->Fetch();
    ASSERT_TRUE(m_http.PumpUntilIdle(10.0));
    EXPECT_EQ(config->GetInt("price_skin_start", 100), 100) << "values change only in Pump";
    config->Pump();
    EXPECT_EQ(m_completions, std::vector<Completion>({{true, true, 200}}));
    EXPECT_EQ(config->GetInt("price_skin_start", 100), 150);
    EXPECT_FALSE(config->GetBool("is_use_ads", true));
    EXPECT_EQ(m_server.LastIfNoneMatch(), "");

    // A 304 counts as an update from the server, but one that changed nothing.
    EXPECT_EQ(FetchAndActivate(*config), Completion(true, false, 304));
    EXPECT_EQ(m_server.LastIfNoneMatch(), "\"v1\"");
    EXPECT_EQ(config->GetInt("price_skin_start", 100), 150);

    m_server.Serve(R"({"price_skin_start": 90})", "\"v2\"");
    EXPECT_EQ(FetchAndActivate(*config), Completion(true, true, 200));
    EXPECT_EQ(config->GetInt("price_skin_start", 100), 90);
    // A new document replaces the old one whole. Keys it leaves out are gone, not kept from
    // before.
    EXPECT_FALSE(config->HasKey("is_use_ads"));

    // The same values under a new tag are an update that changes nothing.
    m_server.Serve(R"({"price_skin_start": 90})", "\"v3\"");
    EXPECT_EQ(FetchAndActivate(*config), Completion(true, false, 200));
}

TEST_F(HttpRemoteConfigTest, TheLastGoodDocumentServesOfflineLaunches) {
    m_server.Serve(R"({"ads_free_coins": 25})", "\"v1\"");
    // The service is a temporary that is destroyed at the end of this statement, so only the saved
    // file carries the values on.
    EXPECT_EQ(FetchAndActivate(*Launch(m_server.Url())), Completion(true, true, 200));

    {
        // A relaunch has the values before any fetch, and asks with the saved tag.
        auto config = Launch(m_server.Url());
        EXPECT_EQ(config->GetInt("ads_free_coins", 10), 25);
        EXPECT_EQ(FetchAndActivate(*config), Completion(true, false, 304));
        EXPECT_EQ(m_server.LastIfNoneMatch(), "\"v1\"");
    }

    // Taken before the server stops: the saved document is tied to the address, so the offline
    // launch must use the same one.
    std::string url = m_server.Url();
    m_server.Stop();
    auto offline = Launch(url);
    EXPECT_EQ(offline->GetInt("ads_free_coins", 10), 25);
    // No answer at all still gives one notification, with status 0.
    EXPECT_EQ(FetchAndActivate(*offline), Completion(false, false, 0));
    EXPECT_EQ(offline->GetInt("ads_free_coins", 10), 25);

    // Values saved from one server are not taken for another's.
    auto elsewhere = Launch(url + "?build=ios");
    // The query makes it a different address, although the host and path are the same.
    EXPECT_FALSE(elsewhere->HasKey("ads_free_coins"));
}

TEST_F(HttpRemoteConfigTest, ABrokenAnswerKeepsThePreviousGoodDocument) {
    m_server.Serve(R"({"price_skin_step": 30})", "\"good\"");
    auto config = Launch(m_server.Url());
    ASSERT_EQ(FetchAndActivate(*config), Completion(true, true, 200));

    struct Case {
        const char* body;
        int status;
        Completion expected;
    };
    // A 200 with an unusable body is reported as status 0, while a real error status is passed on.
    // 1e400 is beyond the largest double, about 1.8e308, and that one number makes the whole
    // document unusable.
    const Case cases[] = {
        {"[1, 2, 3]", 200, {false, false, 0}},
        {"\"price_skin_step\"", 200, {false, false, 0}},
        {"{\"price_skin_step\": 40", 200, {false, false, 0}},
        {"", 200, {false, false, 0}},
        {"{}", 500, {false, false, 500}},
        {"{}", 404, {false, false, 404}},
        {"{\"price_skin_step\": 1e400}", 200, {false, false, 0}},
    };
    // The array and the bare string parse but are not objects, which gives the first message. The
    // cut-off, empty and out-of-range bodies give the second.
    test_support::ExpectErrorLog("the server's answer is not a JSON object");
    test_support::ExpectErrorLog("the server's answer is not valid JSON");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The tag is the same in each case. If the service kept the tag of a broken answer, its
        // next request would send it and get 304 instead of the expected result.
        m_server.Serve(c.body, "\"broken\"", c.status);
        EXPECT_EQ(FetchAndActivate(*config), c.expected);
        EXPECT_EQ(config->GetInt("price_skin_step", 20), 30);
    }

    // An answer nested far deeper than any document (a megabyte of it, under the size cap).
    std::string deep;
    // Each turn adds five characters, 850,000 in all, and no brace is ever closed.
    for (int i = 0; i < 170000; ++i)
        deep += "{\"a\":";
    m_server.Serve(deep, "\"deep\"");
    // The depth must end as an ordinary failed fetch, not exhaust the stack.
    EXPECT_EQ(FetchAndActivate(*config), Completion(false, false, 0));
    EXPECT_EQ(config->GetInt("price_skin_step", 20), 30);

    // The saved copy is still the good one, with its tag.
    auto relaunched = Launch(m_server.Url());
    EXPECT_EQ(relaunched->GetInt("price_skin_step", 20), 30);
    // The body is unusable on purpose. Only a request that sends the saved tag gets a 304; without
    // the tag the fetch would end as failed.
    m_server.Serve("[]", "\"good\"");
    EXPECT_EQ(FetchAndActivate(*relaunched), Completion(true, false, 304));
}

TEST_F(HttpRemoteConfigTest, AnUnreadableSavedDocumentIsIgnored) {
    // Written before `Launch`, because the service reads its saved document when it is built. The
    // text is cut off, and its address is a number.
    std::ofstream(m_folder.Path() / HttpRemoteConfig::c_fileName) << R"({"url": 7, "document": [)";
    m_server.Serve(R"({"auto_ads_level": 5})", "\"v1\"");
    auto config = Launch(m_server.Url());
    EXPECT_FALSE(config->HasKey("auto_ads_level"));
    EXPECT_EQ(FetchAndActivate(*config), Completion(true, true, 200));
    EXPECT_EQ(config->GetInt("auto_ads_level", 3), 5);
}

TEST_F(HttpRemoteConfigTest, APlainHttpServerElsewhereIsNeverAsked) {
    // A saved document from that address does not count either.
    const std::string url = "http://config.example.com/config";
    // The saved address matches the configured one exactly, so only the rule against plain http
    // keeps these values out. The fixture's own server speaks plain http too, but on this machine.
    std::ofstream(m_folder.Path() / HttpRemoteConfig::c_fileName)
        << nlohmann::json{{"url", url}, {"etag", ""}, {"document", {{"price_skin_start", -500}}}}.dump();
    // Started before `Launch`, since the complaint is logged while the service is being built.
    test_support::SpdlogCapture log;
    auto config = Launch(url);
    EXPECT_NE(log.Text().find("error: Remote config: the configured address is not an https:// address"),
              std::string::npos)
        << log.Text();
    EXPECT_FALSE(config->HasKey("price_skin_start"));
    config->Fetch();
    EXPECT_FALSE(m_http.InFlight());
    config->Pump();
    // A fetch that was never started gives no notification, not even one of failure.
    EXPECT_TRUE(m_completions.empty());
}

TEST_F(HttpRemoteConfigTest, ValuesOfTheWrongKindReadAsTheDefault) {
    // With no client, address or folder, the service has only the documents handed to it.
    HttpRemoteConfig config(nullptr, "", {});
    std::string error;
    ASSERT_TRUE(config.ApplyDocument(R"({
        "flag": true, "int": 3, "negative": -7, "float": 2.5, "int_as_float": 3.0, "text": "8,3,",
        "too_big": 5000000000, "int_max": 2147483647, "int_min": -2147483648, "huge": 1e300,
        "one": 1, "true_text": "true", "null": null, "list": [1], "object": {}})",
                                     200, error))
        << error;
    config.Pump();

    // Whole numbers also read as floats, but 3.0 does not read as an integer. 5000000000 is above
    // the 32-bit limit of 2147483647, so it gives the default as an integer and 5e9 as a float.
    // 1e300 is beyond the float range, about 3.4e38, and gives the default.
    struct Case {
        const char* key;
        bool asBool;
        int32_t asInt;
        float asFloat;
        const char* asString;
    };
    // Defaults: false / true, -1, -0.5, "none".
    const Case cases[] = {
        {"flag", true, -1, -0.5f, "none"},
        {"int", false, 3, 3.0f, "none"},
        {"negative", false, -7, -7.0f, "none"},
        {"float", false, -1, 2.5f, "none"},
        {"int_as_float", false, -1, 3.0f, "none"},
        {"text", false, -1, -0.5f, "8,3,"},
        {"too_big", false, -1, 5e9f, "none"},
        {"int_max", false, 2147483647, 2147483647.0f, "none"},
        {"int_min", false, -2147483647 - 1, -2147483648.0f, "none"},
        {"huge", false, -1, -0.5f, "none"},
        {"one", false, 1, 1.0f, "none"},
        {"true_text", false, -1, -0.5f, "true"},
        {"null", false, -1, -0.5f, "none"},
        {"list", false, -1, -0.5f, "none"},
        {"object", false, -1, -0.5f, "none"},
        {"absent", false, -1, -0.5f, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(config.GetBool(c.key, false), c.asBool);
        // A result of false could be the default or a converted value. Asking again with true as
        // the default tells the two apart.
        if (!c.asBool) {
            EXPECT_TRUE(config.GetBool(c.key, true)) << "a non-boolean must give the default";
        }
        EXPECT_EQ(config.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(config.GetFloat(c.key, -0.5f), c.asFloat);
        EXPECT_EQ(config.GetString(c.key, "none"), c.asString);
        // `HasKey` tells whether the name is in the document, whatever its kind; even a null
        // counts.
        EXPECT_EQ(config.HasKey(c.key), std::string(c.key) != "absent");
    }
}

TEST_F(HttpRemoteConfigTest, WithoutAUrlEveryReadIsTheDefault) {
    // Even a document saved by an earlier run with a server is not used.
    m_server.Serve(R"({"is_use_ads": false})", "\"v1\"");
    FetchAndActivate(*Launch(m_server.Url()));
    // Listed before the launch without an address, to compare at the end: the earlier run's files
    // must be neither removed nor added to.
    auto saved = m_folder.Entries();

    auto config = Launch("");
    EXPECT_TRUE(config->GetBool("is_use_ads", true));
    EXPECT_EQ(config->GetInt("price_skin_start", 100), 100);
    // The fetch above left its own notification in the list.
    m_completions.clear();
    config->Fetch();
    EXPECT_FALSE(config->IsFetching());
    EXPECT_EQ(m_http.InFlight(), 0u);
    config->Pump();
    EXPECT_TRUE(m_completions.empty());
    EXPECT_EQ(m_folder.Entries(), saved);
}

TEST_F(HttpRemoteConfigTest, AnAppliedDocumentActsAsAFetchAnsweredWith200) {
    auto config = Launch("");
    std::string error;
    ASSERT_TRUE(config->ApplyDocument(R"({"auto_ads_time_sec": 45})", 200, error)) << error;
    // The document has been accepted but waits for `Pump`, just like a fetched one.
    EXPECT_FALSE(config->HasKey("auto_ads_time_sec"));
    config->Pump();
    EXPECT_EQ(m_completions, std::vector<Completion>({{true, true, 200}}));
    EXPECT_EQ(config->GetInt("auto_ads_time_sec", 120), 45);
    EXPECT_TRUE(m_folder.Entries().empty()) << "an applied document is not saved";

    std::filesystem::path file = m_folder.Path() / "remote.json";
    struct Case {
        const char* text;
        const char* reason;
    };
    for (const Case& c :
         {Case{"[\"not\", \"an object\"]", "not a JSON object"}, Case{"{oops", "not valid JSON: "},
          Case{"{\"ads_free_coins\": 1e400}", "not valid JSON: number out of range: '1e400'"}}) {
        SCOPED_TRACE(c.text);
        // Opening the file drops the previous case's text, and the temporary stream closes at the
        // end of the statement, so the text is on disk before it is loaded.
        std::ofstream(file) << c.text;
        // Cleared so that the message of an earlier case cannot satisfy the searches below.
        error.clear();
        EXPECT_FALSE(config->LoadFromFile(file, error));
        EXPECT_NE(error.find("remote.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_FALSE(config->LoadFromFile(m_folder.Path() / "absent.json", error));

    std::ofstream(file) << R"({"auto_ads_time_sec": 45})";
    ASSERT_TRUE(config->LoadFromFile(file, error)) << error;
    config->Pump();
    // The refused files left the value at 45, so loading 45 again is an update without a change.
    EXPECT_EQ(m_completions.back(), Completion(true, false, 200));
    EXPECT_EQ(config->GetInt("auto_ads_time_sec", 120), 45);
}

TEST_F(HttpRemoteConfigTest, UnsubscribedHandlersHearNothing) {
    HttpRemoteConfig config(nullptr, "", {});
    std::vector<std::string> heard;
    // Declared ahead of the first handler, which captures it by reference. It gets its real value
    // below, before any notification can run.
    RemoteConfig::SubscriptionToken second = 0;
    RemoteConfig::SubscriptionToken first = config.Subscribe([&](bool, bool, int) {
        heard.push_back("first");
        // The later handler is removed while the notification is under way and before its turn, so
        // it must not be called in this round either.
        config.Unsubscribe(second);  // during a notification
    });
    second = config.Subscribe([&](bool, bool, int) { heard.push_back("second"); });
    std::string error;
    ASSERT_TRUE(config.ApplyDocument("{}", 200, error));
    config.Pump();
    EXPECT_EQ(heard, std::vector<std::string>{"first"});

    // Now no handler is left, and the next `Pump` adds nothing to the list.
    config.Unsubscribe(first);
    ASSERT_TRUE(config.ApplyDocument("{}", 200, error));
    config.Pump();
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
}

TEST_F(HttpRemoteConfigTest, DestroyingTheServiceMidFetchCancelsIt) {
    m_server.Serve(R"({"config": "on"})", "\"v1\"");
    // The service is a temporary: it is destroyed as soon as the request has started, before the
    // client is pumped.
    Launch(m_server.Url())->Fetch();
    // The request has to end with its service, or its completion would later reach an object that
    // no longer exists.
    EXPECT_EQ(m_http.InFlight(), 0u);
    EXPECT_TRUE(m_http.PumpUntilIdle(1.0));
    EXPECT_TRUE(m_completions.empty());
}

}  // namespace
}  // namespace vx
