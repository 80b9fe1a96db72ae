/*
 * Runs the upload queue over a scratch file and a real HTTP client, with the time passed in as
 * plain numbers so that long waits cost nothing. Where a local server answers, the tests push
 * events, let Update or Flush start an upload, pump the client until it is idle and then read the
 * counts, since the answer decides whether events stay pending. The last test has no server and
 * checks that nothing is started at all.
 */
#include "services/EventUploadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>

#include "platform/CurlHttpClient.h"
#include "platform/LocalHttpServer.h"
#include "platform/ScratchFolder.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

using test_support::LocalHttpServer;
using test_support::ScratchFolder;

TEST(EventUploadQueueTest, UploadsWhenTheOldestEventHasWaitedOrEnoughWaitAndRetriesLaterAfterAFailure) {
    // Declared before the server, whose handler refers to them from its own thread, so they are
    // atomic and outlive it.
    std::atomic<int> status{500}, requests{0};
    LocalHttpServer server([&](httplib::Server& s) {
        s.Post("/e", [&](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.status = status;
        });
    });
    ScratchFolder folder;
    CurlHttpClient http;
    EventUploadQueue::Options options;
    options.endpoint = server.Url("/e");
    options.uploadAtCount = 3;
    EventUploadQueue queue(folder.Path() / "q.jsonl", &http, options);

    queue.Push({{"n", 1}}, 0);
    queue.Update(29);
    EXPECT_FALSE(queue.Uploading()) << "one event, younger than the wait";
    queue.Update(30);
    ASSERT_TRUE(queue.Uploading());
    ASSERT_TRUE(http.PumpUntilIdle(10));
    EXPECT_EQ(queue.Pending(), 1u);

    // After the failure the next try waits the retry time, however many events come.
    queue.Push({{"n", 2}}, 31);
    queue.Push({{"n", 3}}, 32);
    // Three events are waiting and the oldest is 59 s old, so both the count and the age would
    // allow an upload; the failure at 30 alone holds it back until 60.
    queue.Update(59);
    EXPECT_FALSE(queue.Uploading());
    status = 200;
    queue.Update(60);
    ASSERT_TRUE(queue.Uploading());
    ASSERT_TRUE(http.PumpUntilIdle(10));
    EXPECT_EQ(queue.Pending(), 0u);

    // Enough events start an upload at once.
    for (int n = 0; n < 3; ++n)
        queue.Push({{"n", n}}, 100);
    queue.Update(100);
    EXPECT_TRUE(queue.Uploading());
    ASSERT_TRUE(http.PumpUntilIdle(10));
    // One request each at 30 (failed), 60 and 100.
    EXPECT_EQ(requests, 3);
}

TEST(EventUploadQueueTest, WhileNothingAnswersTheQueueKeepsOnlyTheNewestAndReportsTheDroppedOnes) {
    std::atomic<int> status{500};
    std::mutex mutex;
    std::vector<nlohmann::json> bodies;
    LocalHttpServer server([&](httplib::Server& s) {
        s.Post("/e", [&](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            bodies.push_back(nlohmann::json::parse(req.body));
            res.status = status;
        });
    });
    ScratchFolder folder;
    CurlHttpClient http;
    EventUploadQueue::Options options;
    options.endpoint = server.Url("/e");
    options.uploadAtCount = 1;
    // Larger than maxRecords, so a single request can carry all that the queue holds.
    options.batchSize = 100;
    options.maxRecords = 10;
    // The loop's clock ends at 24, far short of 1000, so the failure of the first upload leaves
    // the later events to pile up against the cap.
    options.retrySeconds = options.maxRetrySeconds = 1000;
    const auto file = folder.Path() / "q.jsonl";
    {
        EventUploadQueue queue(file, &http, options);
        for (int n = 0; n < 25; ++n) {
            queue.Push({{"n", n}}, n);
            queue.Update(n);
            ASSERT_TRUE(http.PumpUntilIdle(10));
        }
        // An upper bound, since trimming may leave fewer than ten; the sum below still has to
        // account for each of the 25 events.
        EXPECT_LE(queue.Pending(), 10u);
        EXPECT_EQ(queue.Pending() + queue.Dropped(), 25u);
    }
    // The cap holds on disk too, and across a relaunch.
    std::ifstream in(file);
    std::vector<int> kept;
    for (std::string line; std::getline(in, line);) kept.push_back(nlohmann::json::parse(line)["n"]);
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), 10u);
    EXPECT_EQ(kept.back(), 24) << "the newest are kept";
    // Checks that the kept events have no gap: with 10 kept the first is 15, with 8 it is 17, and
    // the last is 24 either way.
    EXPECT_EQ(kept.front(), 25 - static_cast<int>(kept.size()));

    EventUploadQueue queue(file, &http, options);
    for (int n = 25; n < 30; ++n) queue.Push({{"n", n}}, 0);
    // Read before the flush, because a successful upload sets the count back to zero.
    const size_t dropped = queue.Dropped();
    EXPECT_GT(dropped, 0u);
    status = 200;
    queue.Flush(0);
    ASSERT_TRUE(http.PumpUntilIdle(10));
    // The handler fills bodies on the server's thread under the same mutex.
    std::lock_guard lock(mutex);
    ASSERT_FALSE(bodies.empty());
    EXPECT_EQ(bodies.back()["dropped_events"], dropped);
    EXPECT_EQ(bodies.back()["events"].back()["n"], 29);
    EXPECT_EQ(queue.Dropped(), 0u) << "reported once the upload succeeded";
    EXPECT_EQ(queue.Pending(), 0u);
}

TEST(EventUploadQueueTest, APlainHttpEndpointElsewhereIsNeverSentTo) {
    test_support::ExpectErrorLog("the upload endpoint is not an https:// address");
    ScratchFolder folder;
    CurlHttpClient http;
    EventUploadQueue::Options options;
    options.endpoint = "http://analytics.example.com/e";
    options.uploadAtCount = 1;
    EventUploadQueue queue(folder.Path() / "q.jsonl", &http, options);
    queue.Push({{"n", 1}}, 0);
    // Age and count both call for an upload here, and Flush then asks for one outright, so neither
    // way in gets past the endpoint check.
    queue.Update(100);
    queue.Flush(100);
    EXPECT_FALSE(queue.Uploading());
    EXPECT_EQ(queue.Pending(), 1u) << "kept on the device";
}

}  // namespace
}  // namespace vx
