// The scripted advert service on its own: refused showings fail in a later update, never from
// inside Show, and a callback that keeps asking while refused gets one answer per update.

#include "services/ScriptedVideoAds.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx {
namespace {

TEST(ScriptedVideoAdsTest, ACallbackThatRetriesARefusedShowingIsAnsweredOncePerUpdate) {
    ScriptedVideoAds ads;  // never initialised: every showing is refused
    std::vector<VideoAdResult> results;
    std::function<void(VideoAdResult)> retry = [&](VideoAdResult result) {
        results.push_back(result);
        ads.Show("video", {retry});
    };
    ads.Show("video", {retry});
    EXPECT_TRUE(results.empty());

    ads.Update(0);
    EXPECT_EQ(results, std::vector<VideoAdResult>{VideoAdResult::Failed});
    ads.Update(0);
    EXPECT_EQ(results, std::vector<VideoAdResult>(2, VideoAdResult::Failed));
}

}  // namespace
}  // namespace vx
