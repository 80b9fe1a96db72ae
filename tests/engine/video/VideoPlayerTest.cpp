// The video player component: it plays by itself when its object becomes active, at the clip's
// own frame rate in game time, into its render texture, and stops when the object goes inactive.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Engine.h"
#include "engine/video/VideoPlayer.h"
#include "platform/FfmpegVideoPlayer.h"
#include "platform/ScratchFolder.h"
#include "services/ServicesTestApp.h"
#include "support/ClipWriter.h"

namespace vx {
namespace {

using test_support::ScratchFolder;

TEST(VideoPlayerTest, PlaysWhenItsObjectBecomesActiveAtTheClipsRateAndStopsWhenHidden) {
    ScratchFolder folder;
    const auto clip = folder.Path() / "clip.mp4";
    ASSERT_EQ(test_support::WriteClip(clip.string(), {160, 90, 20, 10}), "");
    test_support::ServicesTestApp run(folder);
    Services::Set<VideoPlayerService>(std::make_unique<FfmpegVideoPlayer>());

    GameObject* object = CurrentWorld().CreateObject("Video");
    object->SetActive(false);
    auto* player = object->AddComponent<VideoPlayer>();
    player->url = clip.string();
    player->targetTexture = std::make_shared<RenderTexture>(32, 32);
    run.app().Frame(0.02);
    EXPECT_FALSE(player->isPlaying());

    object->SetActive(true);
    EXPECT_TRUE(player->isPlaying()) << "plays by itself on activation";
    // Wait (frames of no game time) until the first frame is decoded and shown.
    for (int i = 0; i < 2000 && player->framesShown() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        run.app().Frame(0.0);
    }
    EXPECT_EQ(player->width(), 160);
    EXPECT_EQ(player->height(), 90);
    ASSERT_TRUE(player->targetTexture->writtenPixels());
    EXPECT_EQ(player->targetTexture->writtenPixels()->width(), 32);

    // One second of game time at 10 frames a second shows about ten frames, not one per update.
    const long long before = player->framesShown();
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        run.app().Frame(0.02);
    }
    EXPECT_NEAR(static_cast<double>(player->framesShown() - before), 10.0, 1.0);

    object->SetActive(false);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->height(), 0);
}

}  // namespace
}  // namespace vx
