#include "services/EventUploadQueue.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/CurlHttpClient.h"
#include "platform/LocalHttpServer.h"
#include "platform/ScratchFolder.h"

namespace vx {
namespace {

using test_support::LocalHttpServer;
using test_support::ScratchFolder;

TEST(EventUploadQueueTest, UploadsWhenTheOldestEventHasWaitedOrEnoughWaitAndRetriesLaterAfterAFailure) {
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
    EXPECT_EQ(requests, 3);
}

}  // namespace
}  // namespace vx
