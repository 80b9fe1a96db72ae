/*
 * Checks when the upload queue sends its records, what it drops when full and what it leaves on
 * disk. Time is a plain number passed to Push, Update and Flush, so waits and retries are tested
 * without sleeping. Where the endpoint is accepted, Update or Flush starts a request to a local
 * server, and pumping the HTTP client brings the answer back to the queue. State shared between
 * the server's handlers and the test body is atomic or guarded by a mutex. Several tests also read
 * the JSON lines file back and compare it with the counts in memory.
 */
#include "services/EventUploadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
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
    // The server's handler refers to these and the queue is given a pointer to the client, so each
    // is declared before its user and destroyed after it.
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
    // The wait for the oldest event and the retry time stay at their defaults; the checks below
    // expect 30 for both.
    EventUploadQueue queue(folder.Path() / "q.jsonl", &http, options);

    queue.Push({{"n", 1}}, 0);
    queue.Update(29);
    EXPECT_FALSE(queue.Uploading()) << "one event, younger than the wait";
    queue.Update(30);
    ASSERT_TRUE(queue.Uploading());
    ASSERT_TRUE(http.PumpUntilIdle(10));
    // The 500 answer must leave the record in the queue for a later try.
    EXPECT_EQ(queue.Pending(), 1u);

    // After the failure the next try waits the retry time, however many events come.
    queue.Push({{"n", 2}}, 31);
    queue.Push({{"n", 3}}, 32);
    // At 59 the oldest record has waited 59 and three are pending, equal to uploadAtCount, so only
    // the retry time holds the upload back: the failed try started at 30 and the next is due at
    // 60.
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
    // These records have an age of zero here, so the count of three alone starts the upload.
    queue.Update(100);
    EXPECT_TRUE(queue.Uploading());
    ASSERT_TRUE(http.PumpUntilIdle(10));
    // One request failed at 30, one carried all three records at 60 and one went at 100.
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
    options.batchSize = 100;
    options.maxRecords = 10;
    // The first upload fails at time 0, and the loop ends at 24, long before a retry is due at
    // 1000. Later records therefore stay put, and the cap alone removes any.
    options.retrySeconds = options.maxRetrySeconds = 1000;
    const auto file = folder.Path() / "q.jsonl";
    {
        EventUploadQueue queue(file, &http, options);
        for (int n = 0; n < 25; ++n) {
            queue.Push({{"n", n}}, n);
            queue.Update(n);
            ASSERT_TRUE(http.PumpUntilIdle(10));
        }
        EXPECT_LE(queue.Pending(), 10u);
        // The record whose upload failed is counted like the others. Falling to nine at each
        // overflow, the queue ends with 9 pending and 16 dropped.
        EXPECT_EQ(queue.Pending() + queue.Dropped(), 25u);
    }
    // The cap holds on disk too, and across a relaunch.
    std::ifstream in(file);
    std::vector<int> kept;
    for (std::string line; std::getline(in, line);)
        kept.push_back(nlohmann::json::parse(line)["n"]);
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), 10u);
    EXPECT_EQ(kept.back(), 24) << "the newest are kept";
    // The numbers must have no gap before 24: nine lines, for example, start at 25 - 9 = 16.
    EXPECT_EQ(kept.front(), 25 - static_cast<int>(kept.size()));

    EventUploadQueue queue(file, &http, options);
    for (int n = 25; n < 30; ++n)
        queue.Push({{"n", n}}, 0);
    // Read before the flush, because a successful upload sets the count back to zero.
    const size_t dropped = queue.Dropped();
    EXPECT_GT(dropped, 0u);
    status = 200;
    // With a batchSize of 100, one request has room for the whole queue, so its last event must be
    // 29.
    queue.Flush(0);
    ASSERT_TRUE(http.PumpUntilIdle(10));
    std::lock_guard lock(mutex);
    ASSERT_FALSE(bodies.empty());
    EXPECT_EQ(bodies.back()["dropped_events"], dropped);
    EXPECT_EQ(bodies.back()["events"].back()["n"], 29);
    EXPECT_EQ(queue.Dropped(), 0u) << "reported once the upload succeeded";
    EXPECT_EQ(queue.Pending(), 0u);
}

// Both caps, each on its own: past it the queue drops its oldest records down to nine tenths of
// the cap, in memory and on disk.
TEST(EventUploadQueueTest, EitherCapDropsTheOldestDownToNineTenths) {
    struct Case {
        const char* name;
        size_t maxRecords, maxBytes;
    };
    // Every line below is 22 bytes with its newline: ten of them are 220 bytes.
    const Case cases[] = {{"by count", 10, 1u << 20}, {"by bytes", 100000, 220}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        EventUploadQueue::Options options;  // no endpoint: nothing leaves the queue but the caps
        // Each case puts the other cap out of reach: 14 lines of 22 bytes are 308 bytes, far below
        // 1u << 20, and 14 records are far below 100000.
        options.maxRecords = c.maxRecords;
        options.maxBytes = c.maxBytes;
        const auto file = folder.Path() / "q.jsonl";
        EventUploadQueue queue(file, nullptr, options);
        std::vector<size_t> pending;
        for (int n = 0; n < 14; ++n) {
            // Counting from 100 keeps three digits in each name, so the lines have equal length
            // and the byte cap translates into a number of records.
            queue.Push({{"n", "e" + std::string(std::to_string(100 + n))}, {"p", "xx"}}, n);
            pending.push_back(queue.Pending());
        }
        ASSERT_EQ(nlohmann::ordered_json({{"n", "e100"}, {"p", "xx"}}).dump().size() + 1, 22u);
        // Ten fit; the eleventh passes the cap and the queue falls to nine; then up to ten again.
        EXPECT_EQ(pending, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 10, 9, 10}));
        // The eleventh and thirteenth pushes drop two records each, e100 to e103. By bytes, eleven
        // lines are 242, over the cap of 220, and nine tenths of it is 198, which is nine lines.
        EXPECT_EQ(queue.Dropped(), 4u);
        EXPECT_EQ(std::filesystem::file_size(file), 10u * 22u);
        std::ifstream in(file);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(nlohmann::json::parse(first)["n"], "e104") << "the oldest went first";
    }
}

// An upload in flight keeps its records however full the queue gets: when its answer comes, the
// records it carried are the ones removed, and every other record is either still queued or
// counted as dropped.
TEST(EventUploadQueueTest, RecordsOfAnUploadInFlightAreNeverDropped) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::vector<nlohmann::json> bodies;
    LocalHttpServer server([&](httplib::Server& s) {
        s.Post("/e", [&](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex);
            bodies.push_back(nlohmann::json::parse(req.body));
            // Waiting gives up the mutex, so the test can set the flag meanwhile. The flag is
            // tested before the wait, so an early release is not missed, and the time limit ends
            // the handler even if a failed assertion returns before the release.
            released.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
            res.status = 200;
        });
    });
    ScratchFolder folder;
    CurlHttpClient http;
    EventUploadQueue::Options options;
    options.endpoint = server.Url("/e");
    options.uploadAtCount = 3;
    options.batchSize = 3;
    options.maxRecords = 10;
    EventUploadQueue queue(folder.Path() / "q.jsonl", &http, options);
    for (int n = 0; n < 3; ++n)
        queue.Push({{"n", n}}, 0);
    queue.Update(0);
    ASSERT_TRUE(queue.Uploading());
    for (int n = 3; n < 25; ++n)
        queue.Push({{"n", n}}, 0);  // far past the cap while it flies
    auto queued = [&] {
        // The queue is still alive when this reads its file, so the pushes must already have
        // reached the disk.
        std::ifstream in(folder.Path() / "q.jsonl");
        std::vector<int> numbers;
        for (std::string line; std::getline(in, line);)
            numbers.push_back(nlohmann::json::parse(line)["n"]);
        return numbers;
    };
    const std::vector<int> flying = queued();
    ASSERT_GE(flying.size(), 3u);
    EXPECT_EQ(std::vector<int>(flying.begin(), flying.begin() + 3), (std::vector<int>{0, 1, 2}))
        << "the records in flight stay queued until their answer";
    EXPECT_EQ(flying.back(), 24);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(http.PumpUntilIdle(10));
    // The answer alone must not start another upload; no Update follows it, and the server must
    // have seen a single body.
    ASSERT_FALSE(queue.Uploading());
    std::vector<int> sent;
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(bodies.size(), 1u);
        for (const auto& e : bodies[0]["events"])
            sent.push_back(e["n"]);
    }
    EXPECT_EQ(sent, (std::vector<int>{0, 1, 2}));
    const std::vector<int> kept = queued();
    ASSERT_EQ(kept.size(), queue.Pending());
    EXPECT_EQ(kept, std::vector<int>(flying.begin() + 3, flying.end())) << "exactly the three sent went";
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), 24);
    EXPECT_EQ(kept.front(), 25 - static_cast<int>(kept.size()))
        << "the newest are kept, none lost unreported";
    // Seven kept, for example, would have to be 18 to 24 with 15 dropped: 3 + 7 + 15 = 25.
    EXPECT_EQ(sent.size() + kept.size() + queue.Dropped(), 25u);
}

TEST(EventUploadQueueTest, APlainHttpEndpointElsewhereIsNeverSentTo) {
    // Registered first, so that it is in place whichever call below logs the error.
    test_support::ExpectErrorLog("the upload endpoint is not an https:// address");
    ScratchFolder folder;
    CurlHttpClient http;
    EventUploadQueue::Options options;
    options.endpoint = "http://analytics.example.com/e";
    options.uploadAtCount = 1;
    EventUploadQueue queue(folder.Path() / "q.jsonl", &http, options);
    queue.Push({{"n", 1}}, 0);
    // One record reaches uploadAtCount and has also waited 100, and Flush asks once more, so only
    // the refused address keeps it queued.
    queue.Update(100);
    queue.Flush(100);
    EXPECT_FALSE(queue.Uploading());
    EXPECT_EQ(queue.Pending(), 1u) << "kept on the device";
}

}  // namespace
}  // namespace vx
