// Decoding of promotion clips: real sizes and frame counts of generated clips, looping, and
// files that cannot be played.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "platform/FfmpegVideoPlayer.h"
#include "platform/ScratchFolder.h"
#include "support/ClipWriter.h"
#include "support/SpdlogCapture.h"

namespace vx {
namespace {

using test_support::ScratchFolder;

/// Advances the playback by `step` seconds of play time per call until `done` or 10 s of real time.
template <class Done>
double PlayUntil(VideoPlayback& playback, std::vector<uint8_t>& rgba, double start, double step, Done done,
                 int* shown = nullptr) {
    double t = start;
    // The limit is in real time, not play time, so a condition that is never met ends the loop and
    // lets the caller's checks fail instead of hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // `Advance` stands first in the condition so that it runs even when the caller passed no
        // counter.
        if (playback.Advance(t, rgba) && shown) ++*shown;
        t += step;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The time returned has not been played yet, so a caller can go on from it.
    return t;
}

TEST(FfmpegVideoPlayerTest, GeneratedClipDecodesToItsSizeFrameRateAndFrameCount) {
    ScratchFolder folder;
    const auto file = (folder.Path() / "clip.mp4").string();
    // Width, height, number of frames and frames per second, as the checks below confirm.
    ASSERT_EQ(test_support::WriteClip(file, {320, 180, 24, 30}), "");
    FfmpegVideoPlayer player;
    auto playback = player.Open(file, 64, 32);
    EXPECT_EQ(playback->height(), 0) << "unknown before anything is decoded";
    std::vector<uint8_t> rgba;
    // A step of 0 holds the play time at the start while waiting, so no frame of the clip is
    // passed over before the counted run.
    PlayUntil(*playback, rgba, 0, 0, [&] { return playback->height() > 0; });
    EXPECT_EQ(playback->width(), 320);
    EXPECT_EQ(playback->height(), 180);
    EXPECT_DOUBLE_EQ(playback->frameRate(), 30.0);

    // One pass at the clip's own rate: every frame shows once.
    int shown = 0;
    double t = 0;
    // The bound lies halfway between ticks 23 and 24. Rounding in the repeated additions therefore
    // cannot add or lose a turn: t runs from 0 to 23/30, which is 24 turns.
    for (; t < 23.5 / 30.0; t += 1.0 / 30.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The same time is asked for again until its frame has been decoded, for at most five
        // seconds a frame.
        while (!playback->Advance(t, rgba) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++shown;
    }
    EXPECT_EQ(shown, 24);
    ASSERT_EQ(rgba.size(), 64u * 32u * 4u) << "frames come out at the output size";
    // Every fourth byte from index 3 is a pixel's alpha.
    for (size_t i = 3; i < rgba.size(); i += 4)
        ASSERT_EQ(rgba[i], 255) << "opaque pixels, at byte " << i;
    // The frame count stays 0 until the end of the clip has been met, so it is waited for with the
    // play time held still.
    PlayUntil(*playback, rgba, t, 0, [&] { return playback->frameCount() > 0; });
    EXPECT_EQ(playback->frameCount(), 24);
    // t is now about 0.800, and half a frame less is about 0.783. That is after the last frame's
    // start at 0.767 and before the clip's end at 0.800.
    EXPECT_FALSE(playback->Advance(t - 0.5 / 30.0, rgba))
        << "the first frame of the next pass is not due yet";
    const std::vector<uint8_t> last = rgba;
    bool another = false;
    // `another` latches, because a later frame could equal the saved one again. The loop ends only
    // when two passes are done and the picture has changed at least once.
    PlayUntil(*playback, rgba, t, 1.0 / 30.0, [&] {
        another = another || rgba != last;
        return playback->loops() >= 2 && another;
    });
    EXPECT_GE(playback->loops(), 2) << "the video starts again after its last frame";
    EXPECT_FALSE(playback->failed());
    EXPECT_TRUE(another) << "frames keep coming after the loop";
}

TEST(FfmpegVideoPlayerTest, FilesThatCannotBePlayedReportNoSizeAndLogOnce) {
    ScratchFolder folder;
    const auto good = folder.Path() / "good.mp4";
    ASSERT_EQ(test_support::WriteClip(good.string(), {}), "");
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string random(20000, '\0');
    // A fixed seed gives the same bytes on every run.
    std::mt19937 gen(7);
    for (char& c : random)
        c = static_cast<char>(gen());
    const std::vector<std::pair<std::string, std::string>> files = {
        {"truncated.mp4", bytes.substr(0, bytes.size() / 2)},
        {"random.mp4", random},
        {"empty.mp4", ""},
    };
    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name);
        std::ofstream(folder.Path() / name, std::ios::binary) << content;
    }
    // The last name was not written above, so it stands for a file that does not exist.
    std::vector<std::string> names = {"truncated.mp4", "random.mp4", "empty.mp4", "missing.mp4"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A new capture for each file, so the count below covers that file's playback alone.
        test_support::SpdlogCapture log;
        FfmpegVideoPlayer player;
        auto playback = player.Open((folder.Path() / name).string(), 16, 16);
        std::vector<uint8_t> rgba;
        PlayUntil(*playback, rgba, 0, 0.1, [&] { return playback->failed(); });
        // Twenty more calls after the failure: if each one logged, the count of one line below
        // would not hold.
        for (int i = 0; i < 20; ++i)
            playback->Advance(i, rgba);
        EXPECT_TRUE(playback->failed());
        EXPECT_EQ(playback->width(), 0);
        EXPECT_EQ(playback->height(), 0);
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << log.Text();
        EXPECT_TRUE(lines[0].starts_with("warning: Cannot play the video ")) << lines[0];
        EXPECT_NE(lines[0].find(name), std::string::npos);
    }
}

TEST(FfmpegVideoPlayerTest, WithoutItsDecodingModuleEveryPlaybackFailsAndSaysWhy) {
    ScratchFolder folder;
    const auto clip = (folder.Path() / "clip.mp4").string();
    ASSERT_EQ(test_support::WriteClip(clip, {}), "");
    // This file exists but cannot be loaded as a library, while `missing.so` is not there at all.
    std::ofstream(folder.Path() / "broken.so", std::ios::binary) << "not a shared library";
    for (const char* module : {"missing.so", "broken.so"}) {
        SCOPED_TRACE(module);
        test_support::SpdlogCapture log;
        FfmpegVideoPlayer player(folder.Path() / module);
        // The second playback comes from the same player, to show that a module that failed to
        // load fails the next one too, with a warning of its own.
        for (int i = 0; i < 2; ++i) {
            auto playback = player.Open(clip, 16, 16);
            // Checked straight after `Open`, with no polling, unlike an unplayable clip, whose
            // failure may come later.
            EXPECT_TRUE(playback->failed()) << "at once: there is nothing to wait for";
            std::vector<uint8_t> rgba;
            for (int f = 0; f < 3; ++f)
                EXPECT_FALSE(playback->Advance(f, rgba));
            EXPECT_EQ(playback->width(), 0);
        }
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 2u) << "one line per playback: " << log.Text();
        EXPECT_TRUE(lines[0].starts_with("warning: Cannot play the video " + clip)) << lines[0];
        EXPECT_NE(lines[0].find(module), std::string::npos) << "the module's own failure: " << lines[0];
    }
}

TEST(FfmpegVideoPlayerTest, OnlyLocalFilesAreOpened) {
    FfmpegVideoPlayer player;
    // The address is on this machine, so the test needs no outside network whatever the player
    // does with it.
    auto playback = player.Open("http://127.0.0.1:9/clip.mp4", 16, 16);
    std::vector<uint8_t> rgba;
    PlayUntil(*playback, rgba, 0, 0.1, [&] { return playback->failed(); });
    EXPECT_TRUE(playback->failed());
}

// A clip wider or taller than the player's limit fails before its decoder is opened, so that a
// hostile 16000 x 16000 video never takes the memory its pictures would need.
TEST(FfmpegVideoPlayerTest, ClipsLargerThanTheLimitFailAndSayTheirSize) {
    struct Case {
        int width, height, maxSide;
        bool plays;
    };
    // A side equal to the limit plays and one two pixels over does not, in width or in height. The
    // longer side counts, not the area: 2050 x 16 is refused with 32800 pixels, while 320 x 180
    // plays with 57600.
    const Case cases[] = {
        {320, 180, 320, true}, {322, 180, 320, false},  {180, 322, 320, false},
        {64, 64, 2048, true},  {2050, 16, 2048, false},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " against " +
                     std::to_string(c.maxSide));
        const auto file = (folder.Path() / "clip.mp4").string();
        ASSERT_EQ(test_support::WriteClip(file, {c.width, c.height, 4, 30}), "");
        FfmpegVideoPlayer::Options options;
        options.maxSide = c.maxSide;
        // Makes `Open` wait for the outcome, so one look at `failed` and one `Advance` are enough
        // here and no polling is needed.
        options.waitForFirstFrame = true;
        FfmpegVideoPlayer player({}, options);
        test_support::SpdlogCapture log;
        auto playback = player.Open(file, 16, 16);
        // Waited for: the answer is there when Open returns, the first frame ready to show.
        const bool failed = playback->failed();
        std::vector<uint8_t> rgba;
        EXPECT_EQ(playback->Advance(0, rgba), c.plays) << log.Text();
        EXPECT_EQ(failed, !c.plays);
        // A refused clip reports no width, just like a file that could not be read.
        EXPECT_EQ(playback->width(), c.plays ? c.width : 0);
        if (!c.plays) {
            EXPECT_NE(log.Text().find("larger than " + std::to_string(c.maxSide) + " pixels a side"),
                      std::string::npos)
                << log.Text();
        }
    }
}

}  // namespace
}  // namespace vx
