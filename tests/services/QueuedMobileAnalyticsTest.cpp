/*
 * Follows analytics records from ReportEvent into a queue kept in a folder, then through Flush to
 * a local HTTP collector that refuses or keeps them. A relaunch is a second service built over the
 * same folder, so whatever it finds pending came from disk. Since Flush alone does not finish an
 * upload, the tests pump the HTTP client before they look at the outcome.
 */
#include "services/QueuedMobileAnalytics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/CurlHttpClient.h"
#include "platform/LocalHttpServer.h"
#include "platform/ScratchFolder.h"
#include "services/AppMetricaAnalytics.h"

namespace vx {
namespace {

using test_support::LocalHttpServer;
using test_support::ScratchFolder;

/// An analytics endpoint that keeps every body it accepts and can be told to refuse uploads.
class CollectorServer {
public:
    CollectorServer()
        : m_server([this](httplib::Server& s) {
              s.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
                  // httplib runs handlers on its own threads while the tests call Refuse and
                  // Bodies from theirs, so each access to the shared state takes this lock.
                  std::lock_guard lock(m_mutex);
                  if (m_refuse) {
                      res.status = 503;
                      return;
                  }
                  m_bodies.push_back(nlohmann::json::parse(req.body));
                  res.status = 202;
              });
          }) {}
    void Refuse(bool refuse) {
        std::lock_guard lock(m_mutex);
        m_refuse = refuse;
    }
    std::vector<nlohmann::json> Bodies() {
        std::lock_guard lock(m_mutex);
        return m_bodies;
    }
    std::string Url() const { return m_server.Url("/events"); }

private:
    std::mutex m_mutex;
    bool m_refuse = false;
    std::vector<nlohmann::json> m_bodies;
    // Declared last so that it is built after the state its handler uses and destroyed before it;
    // moved up, a late request could touch a dead mutex.
    LocalHttpServer m_server;
};

// Keeps the batch's order and skips records of other types, such as the one that starts a visit.
// The json is const, so operator[] needs the keys to be there already.
std::vector<std::string> EventNames(const nlohmann::json& body) {
    std::vector<std::string> names;
    for (const auto& record : body["events"])
        if (record["type"] == "event") names.push_back(record["name"]);
    return names;
}

MobileAnalyticsConfig GameConfig() {
    MobileAnalyticsConfig config = AppMetricaAnalytics::Configuration(true);
    config.apiKey = "5c2d9e3a-7f41-4b8e-9a06-1d3f8c2b7e54";
    return config;
}

// ASSERT_TRUE returns from this helper alone: if the client does not go idle in time the test
// fails, yet the caller runs on.
void UploadNow(QueuedMobileAnalytics& service, CurlHttpClient& http) {
    service.Flush();
    ASSERT_TRUE(http.PumpUntilIdle(10.0));
}

TEST(QueuedMobileAnalyticsTest, AFailedUploadKeepsTheBatchThroughARelaunchUntilOneSucceeds) {
    LogCapture::StartRecording();
    ScratchFolder folder;
    CollectorServer server;
    CurlHttpClient http;
    AnalyticsParams params;
    params.TryAdd("level_number", 4);
    params.TryAdd("is_level_skip", false);

    server.Refuse(true);
    {
        QueuedMobileAnalytics service(folder.Path(), &http, server.Url());
        service.Activate(GameConfig());
        service.SetUserProfileID("");
        service.ReportEvent("level_completed", &params);
        service.ReportEvent("level_skip", nullptr);
        UploadNow(service, http);
        EXPECT_EQ(service.queue().Pending(), 3u);  // the visit's start and both events
    }
    EXPECT_TRUE(server.Bodies().empty());
    const auto log = LogCapture::Recorded();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("upload of 3 event(s) failed"), std::string::npos) << log.back();
    LogCapture::StopRecording();

    server.Refuse(false);
    QueuedMobileAnalytics relaunched(folder.Path(), &http, server.Url());
    EXPECT_EQ(relaunched.queue().Pending(), 3u);
    UploadNow(relaunched, http);
    EXPECT_EQ(relaunched.queue().Pending(), 3u) << "nothing leaves before the service is activated";

    relaunched.Activate(GameConfig());
    relaunched.ReportEvent("level_load", nullptr);
    UploadNow(relaunched, http);

    ASSERT_EQ(server.Bodies().size(), 1u);
    const nlohmann::json body = server.Bodies()[0];
    EXPECT_EQ(body["api_key"], "5c2d9e3a-7f41-4b8e-9a06-1d3f8c2b7e54");
    EXPECT_EQ(body["profile_id"], "");
    EXPECT_EQ(EventNames(body), (std::vector<std::string>{"level_completed", "level_skip", "level_load"}));
    // Index 0 is the start of the first visit, so level_completed sits at 1. Parameters travel as
    // name and value pairs in the order they were added, not as an object.
    EXPECT_EQ(body["events"][1]["params"],
              nlohmann::json::parse(R"([["level_number",4],["is_level_skip",false]])"));
    EXPECT_EQ(relaunched.queue().Pending(), 0u);

    // What was sent is gone from the device too.
    QueuedMobileAnalytics third(folder.Path(), &http, server.Url());
    EXPECT_EQ(third.queue().Pending(), 0u);
}

TEST(QueuedMobileAnalyticsTest, WithoutAnEndpointEventsStayOnTheDevice) {
    ScratchFolder folder;
    CurlHttpClient http;
    {
        QueuedMobileAnalytics service(folder.Path(), &http, "");
        service.Activate(GameConfig());
        service.ReportEvent("level_load", nullptr);
        service.Flush();
        EXPECT_FALSE(service.queue().Uploading());
    }
    QueuedMobileAnalytics relaunched(folder.Path(), &http, "");
    // Activate queued the visit's start and ReportEvent added level_load, which makes two.
    EXPECT_EQ(relaunched.queue().Pending(), 2u);
}

TEST(QueuedMobileAnalyticsTest, ABrokenLastLineOfTheQueueLosesOnlyThatLine) {
    ScratchFolder folder;
    {
        QueuedMobileAnalytics service(folder.Path(), nullptr, "");
        // Without Activate no start record is queued, so these two events are the whole queue.
        service.ReportEvent("level_load", nullptr);
        service.ReportEvent("level_start", nullptr);
    }
    // The temporary stream closes at the end of this statement, so the cut line is on disk before
    // the next service reads the file.
    std::ofstream(folder.Path() / QueuedMobileAnalytics::c_queueFileName, std::ios::app)
        << R"({"type":"event","na)";
    QueuedMobileAnalytics relaunched(folder.Path(), nullptr, "");
    EXPECT_EQ(relaunched.queue().Pending(), 2u);
}

}  // namespace
}  // namespace vx
