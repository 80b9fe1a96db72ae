// The video-site link parser, the choice of stream, and the yt-dlp resolver run against a fake
// resolver program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/ScratchFolder.h"
#include "platform/YtDlpStreamResolver.h"

namespace vx {
namespace {
using test_support::ScratchFolder;

// Only the static parser is tried here; no resolver object exists and no program starts.
// SCOPED_TRACE names the link whose case failed.
TEST(StreamResolverTest, ParsesWatchLinksAndRefusesEverythingElse) {
    struct Case {
        const char* link;
        const char* id;  // nullptr: refused
    };
    // The accepted rows show that v may stand at any place in the query, that a fragment is cut
    // off ("x#frag" gives "x"), and that youtu.be, embed and shorts links carry the identifier in
    // the path. The refused rows cover an empty identifier, characters outside the identifier set,
    // a missing v, an unknown path, another scheme and a bare identifier without a link.
    const Case cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/watch?feature=share&v=abc_DEF-123&t=4", "abc_DEF-123"},
        {"http://m.youtube.com/watch?v=x#frag", "x"},
        {"https://youtu.be/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/embed/dQw4w9WgXcQ?autoplay=1", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/shorts/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/watch?v=", nullptr},
        {"https://www.youtube.com/watch?v=../../etc/passwd", nullptr},
        {"https://www.youtube.com/watch?v=a%2Fb", nullptr},
        {"https://www.youtube.com/watch?v=a b", nullptr},
        {"https://www.youtube.com/watch?v=$(reboot)", nullptr},
        {"https://www.youtube.com/watch?list=abc", nullptr},
        {"https://www.youtube.com/dQw4w9WgXcQ", nullptr},
        {"ftp://youtu.be/dQw4w9WgXcQ", nullptr},
        {"dQw4w9WgXcQ", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        auto id = StreamResolver::ParseVideoId(c.link);
        // The message with *id is evaluated only when the expectation fails, that is when id holds
        // a value, so an empty optional is not dereferenced.
        if (c.id)
            EXPECT_EQ(id, std::optional<std::string>(c.id));
        else
            EXPECT_FALSE(id.has_value()) << *id;
    }
    // The length limit is inclusive: 64 characters pass and 65 do not.
    EXPECT_TRUE(StreamResolver::IsVideoId(std::string(64, 'a')));
    EXPECT_FALSE(StreamResolver::IsVideoId(std::string(65, 'a')));
}

TEST(StreamResolverTest, ChoosesTheHighestMuxedMp4) {
    // A codec of "none" marks a missing track, so the 1080 entry is video only and the m4a entry
    // is audio only. The 1280x720 webm has both tracks but the wrong container.
    std::vector<VideoStreamInfo> streams = {
        {"u-audio", "m4a", "none", "mp4a", 0, 0, 128},
        {"u-360", "mp4", "avc1", "mp4a", 640, 360, 500},
        {"u-1080-video-only", "mp4", "avc1", "none", 1920, 1080, 4000},
        {"u-720-webm", "webm", "vp9", "opus", 1280, 720, 1500},
        {"u-720", "mp4", "avc1", "mp4a", 1280, 720, 1200},
        {"u-720-second", "mp4", "avc1", "mp4a", 1280, 720, 1200},
    };
    auto best = StreamResolver::ChooseBestMuxedMp4(streams);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->url, "u-720") << "highest muxed MP4; the first listed on a tie";
    // Index 1 is u-360, and the last two entries are the tied u-720 pair. What remains is the
    // audio, the video-only MP4 and the webm, none of which qualifies.
    streams.erase(streams.begin() + 1);
    streams.erase(streams.end() - 2, streams.end());
    EXPECT_FALSE(StreamResolver::ChooseBestMuxedMp4(streams)) << "no muxed MP4 left";
}

// The resolver's output is outside input like any download: it goes through the one parse helper,
// whose depth limit and number range refuse it with a reason instead of a crash.
TEST(StreamResolverTest, TheResolversOutputIsParsedWithTheDepthLimit) {
    struct Case {
        std::string output;
        const char* error;
    };
    // 1e400 lies beyond the largest double, about 1.8e308. The last row is valid JSON, but its top
    // level is an array instead of an object, and it is refused with the same words as plain text.
    const Case cases[] = {
        {R"({"formats": )" + std::string(200000, '[') + std::string(200000, ']') + "}", "nested deeper than"},
        {R"({"formats": [{"url": "u", "tbr": 1e400}]})", "number out of range"},
        {"[1, 2]", "not a JSON document"},
    };
    for (const Case& c : cases) {
        // The trace shows the expected error, since the first output is over 400000 characters
        // long.
        SCOPED_TRACE(c.error);
        const StreamListResult result = YtDlpStreamResolver::ParseOutput(c.output);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

// Sizes come from outside: one past an int, negative or not a size at all reads as unknown (0)
// instead of overflowing the conversion.
TEST(StreamResolverTest, SizesBeyondAnyVideoReadAsUnknown) {
    // 37777770005 is above the largest 32-bit int, 2147483647, and "720" is a string, not a
    // number. 1920.0 is written as a fraction but is a whole size, so it is kept. A bad size does
    // not drop its entry: all three stay in the list.
    const StreamListResult result = YtDlpStreamResolver::ParseOutput(
        R"({"formats": [{"width": 37777770005, "height": -2}, {"width": 1e300, "height": "720"},
                        {"width": 1920.0, "height": 1080}]})");
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.streams.size(), 3u);
    EXPECT_EQ(result.streams[0].width, 0);
    EXPECT_EQ(result.streams[0].height, 0);
    EXPECT_EQ(result.streams[1].width, 0);
    EXPECT_EQ(result.streams[1].height, 0);
    EXPECT_EQ(result.streams[2].width, 1920);
    EXPECT_EQ(result.streams[2].height, 1080);
}

// Runs the resolver against the fake program, which is steered through environment variables that
// the child process inherits. They must therefore be set before GetStreams starts it.
class YtDlpStreamResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a child reads it. The list mixes a full entry, an object with only an extension, and a
        // bare number.
        std::ofstream(m_folder.Path() / "answer.json")
            << R"({"id": "abc", "formats": [{"url": "http://127.0.0.1/v.mp4", "ext": "mp4", "vcodec": "avc1",
                  "acodec": "mp4a", "width": 640, "height": 360, "tbr": 700.5}, {"ext": "mhtml"}, 7]})";
        setenv("VX_FAKE_RESOLVER_OUTPUT", (m_folder.Path() / "answer.json").c_str(), 1);
        setenv("VX_FAKE_RESOLVER_ARGS", (m_folder.Path() / "args.txt").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VX_FAKE_RESOLVER_OUTPUT");
        unsetenv("VX_FAKE_RESOLVER_ARGS");
        // SetUp does not set the mode, but a test may; clearing it here keeps it from reaching the
        // next test in this process.
        unsetenv("VX_FAKE_RESOLVER_MODE");
    }

    // Asks for one identifier and pumps until the callback has delivered. The timeout is in
    // seconds and the cap in bytes, 1048576 by default.
    StreamListResult Resolve(const std::string& id, double timeout = 20, size_t cap = 1 << 20) {
        YtDlpStreamResolver::Options options;
        options.executable = VX_PROGRAM_vx_fake_resolver;
        options.watchPrefix = "https://www.youtube.com/watch?v=";
        options.limits = {timeout, cap};
        YtDlpStreamResolver resolver(options);
        std::optional<StreamListResult> result;
        resolver.GetStreams(id, [&](StreamListResult r) { result = std::move(r); });
        // This holds for a refused identifier too, which is also reported through a later Pump.
        EXPECT_FALSE(result) << "the answer never comes inside GetStreams";
        // 8000 rounds of 5 ms wait at least 40 s, longer than the longest timeout used here (30
        // s), so the resolver's own limit is reported before this loop gives up.
        for (int i = 0; i < 8000 && !result; ++i) {
            resolver.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(result) << "no answer";
        EXPECT_EQ(resolver.InFlight(), 0u);
        // Without an answer the caller gets a default result, so the test goes on to its own
        // checks instead of reading an empty optional.
        return result.value_or(StreamListResult{});
    }

    ScratchFolder m_folder;
};

TEST_F(YtDlpStreamResolverTest, RunsTheProgramWithAnArgumentVectorAndReadsItsFormats) {
    StreamListResult result = Resolve("abc-_9");
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.streams.size(), 2u) << "entries that are not objects are skipped";
    EXPECT_EQ(result.streams[0].url, "http://127.0.0.1/v.mp4");
    EXPECT_EQ(result.streams[0].height, 360);
    EXPECT_DOUBLE_EQ(result.streams[0].tbr, 700.5);
    // The fake closes this file before it prints its document, so it is complete once a good
    // answer has arrived.
    std::ifstream args(m_folder.Path() / "args.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(args, line);)
        lines.push_back(line);
    // The fake records from argv[1], so the program's own name is absent. The "--" ends the
    // options, and the link arrives as one argument.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"--dump-single-json", "--no-playlist", "--skip-download",
                                        "--no-warnings", "--", "https://www.youtube.com/watch?v=abc-_9"}));
}

TEST_F(YtDlpStreamResolverTest, FailuresAreReportedAndTheChildIsStopped) {
    struct Case {
        const char* mode;
        const char* id;
        double timeout;  // the flood must reach the cap first, even on a busy machine
        std::string error;
    };
    // With the cap of 65536, sixteen of the flood's 4096-byte blocks just fit and the next one
    // goes over. The last row leaves the mode empty, in which the fake would answer normally, so
    // its error can come only from the identifier check.
    const Case cases[] = {
        {"hang", "abc", 0.5, "did not finish within 0.5 s"},
        {"flood", "abc", 30, "wrote more than 65536 bytes"},
        {"fail", "abc", 30, "failed with exit code 1"},
        {"", "a;rm -rf ~", 30, "is not a video identifier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        setenv("VX_FAKE_RESOLVER_MODE", c.mode, 1);
        StreamListResult result = Resolve(c.id, c.timeout, 65536);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
    unsetenv("VX_FAKE_RESOLVER_MODE");
    // Opening the file again replaces the good document. The fake now exits with 0, so this
    // failure comes from parsing its output and not from the exit code.
    std::ofstream(m_folder.Path() / "answer.json") << "not json";
    EXPECT_NE(Resolve("abc").error.find("not a JSON document"), std::string::npos);
}

}  // namespace
}  // namespace vx
