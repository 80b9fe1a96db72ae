// The cross promotion in headless runs of the whole game (the shipped levels and settings)
// against a local HTTP server: the trace of one promotion from download to the store link, and a
// game killed in the middle of a download.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <condition_variable>
#include <fstream>

#include "app/GameMain.h"
#include "platform/LocalHttpServer.h"
#include "platform/ScratchFolder.h"
#include "support/ClipWriter.h"
#include "support/TraceReader.h"

// Each test fills a scratch folder with a remote.json, and where needed a script or a cached clip,
// then runs the game on it and judges the run by its exit code, its trace.jsonl and the clip left
// under data. RunGame plays the game inside the test process; the kill test spawns the game binary
// instead, because SIGKILL would take the tests down with it. The clip is cached under the last
// segment of its link, stack.mp4, so different servers still lead to the same cache file. The
// environ declared here is passed on to the spawned game.
extern char** environ;

namespace vx::test_support {
namespace {

using Json = nlohmann::json;

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The clip is returned as bytes so that one value serves both as the response body and as the
// expected content of the cache file. WriteClip answers with an empty text on success. EXPECT is
// used because ASSERT cannot return from a function that has a result.
std::string MakeClip() {
    ScratchFolder folder;
    EXPECT_EQ(WriteClip((folder.Path() / "c.mp4").string(), {320, 180, 30, 30}), "");
    return ReadFile(folder.Path() / "c.mp4");
}

// The entry is one text of five fields parted by semicolons, with the link last. The temporary
// stream is closed at the end of the statement, so the file is complete before a game reads it.
void WriteRemote(const std::filesystem::path& file, const std::string& link) {
    std::ofstream(file) << Json{{"ad_cross_promo_enable_android", true},
                                {"ad_cross_promo_3", "Stack Tower;com.tqb.Stack;1499834153;false;" + link}}
                               .dump();
}

// All paths written by the run lie in the folder, which must therefore outlive it; a later run
// with the same folder finds the same cache. The caller still has to set how the run ends, by a
// script with a quit or by maxSeconds.
LaunchOptions Options(const ScratchFolder& folder) {
    LaunchOptions options;
    options.headless = true;
    options.quiet = true;
    options.contentDir = VX_DEFAULT_CONTENT;
    options.settingsFile = std::filesystem::path(VX_DEFAULT_CONTENT) / "config" / "app.json";
    options.dataDir = folder.Path() / "data";
    options.remoteFile = folder.Path() / "remote.json";
    options.traceFile = folder.Path() / "trace.jsonl";
    return options;
}

TEST(CrossPromoRunTest, PromotionIsDownloadedShownAndItsStoreLinkHandedOverInTheTrace) {
    const std::string clip = MakeClip();
    // The handler holds clip by reference, so clip is declared first and destroyed after the
    // server.
    LocalHttpServer server([&](httplib::Server& s) {
        s.Get("/promo/stack.mp4",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(clip, "video/mp4"); });
    });
    ScratchFolder folder;
    WriteRemote(folder.Path() / "remote.json", server.Url("/promo/stack.mp4"));
    // The window is up long before 15 s of game time: the download and the decoding take
    // milliseconds of real time.
    std::ofstream(folder.Path() / "script.jsonl")
        << R"({"t": 15.0, "do": "press", "handler": "OnClickOpenGame"})"
        << "\n"
        << R"({"t": 16.0, "do": "quit"})"
        << "\n";
    LaunchOptions options = Options(folder);
    options.scriptFile = folder.Path() / "script.jsonl";
    ASSERT_EQ(RunGame(options), 0);

    const auto trace = ReadTrace(options.traceFile);
    std::vector<std::string> promo;
    for (const auto& line : trace) {
        if (line["kind"] == "event" && line["name"].get<std::string>().starts_with("ADS_PROMO_")) {
            promo.push_back(line["name"]);
            // Json::array keeps the parameters an ordered list of pairs. A plain brace list of
            // such pairs would become an object, and the comparison would fail.
            EXPECT_EQ(line["params"], Json::array({{"game_name", "Stack Tower"},
                                                   {"platform", "android"},
                                                   {"game_id", "com.tqb.Stack"},
                                                   {"video", server.Url("/promo/stack.mp4")}}));
        }
        // Links go into the same list as the events, so the comparison below also checks that the
        // link follows ADS_PROMO_OPEN.
        if (line["kind"] == "link") promo.push_back("link " + line["url"].get<std::string>());
    }
    EXPECT_EQ(promo,
              (std::vector<std::string>{"ADS_PROMO_START_LOAD", "ADS_PROMO_COMPLETE_LOAD", "ADS_PROMO_SHOW",
                                        "ADS_PROMO_OPEN",
                                        "link https://play.google.com/store/apps/details?id=com.tqb.Stack"}));
    EXPECT_EQ(ReadFile(options.dataDir / "stack.mp4"), clip);
}

// The window's first frame is waited for by game time in a headless run: identical runs over a
// cached clip show it at the same moment, whatever the decoder thread's speed.
TEST(CrossPromoRunTest, HeadlessRunsShowACachedClipAtTheSameMomentEveryTime) {
    const std::string clip = MakeClip();
    std::vector<double> shown;
    for (int run = 0; run < 4; ++run) {
        ScratchFolder folder;
        std::filesystem::create_directories(folder.Path() / "data");
        std::ofstream(folder.Path() / "data" / "stack.mp4", std::ios::binary) << clip;
        // No server is started here, so the clip can only come from the file placed in data.
        WriteRemote(folder.Path() / "remote.json", "http://127.0.0.1:9/promo/stack.mp4");
        LaunchOptions options = Options(folder);
        options.seed = 7;
        options.maxSeconds = 3;
        ASSERT_EQ(RunGame(options), 0);
        for (const auto& line : ReadTrace(options.traceFile))
            if (line["kind"] == "event" && line["name"] == "ADS_PROMO_SHOW")
                shown.push_back(line["t"].get<double>());
        // Checked after each run, so a run that shows nothing or shows twice is named at once:
        // after run 2 the list must hold exactly 3 times.
        ASSERT_EQ(shown.size(), static_cast<size_t>(run + 1)) << "run " << run << " showed the window once";
    }
    // The times are compared exactly, since a shift of a single frame is already a failure.
    for (double t : shown)
        EXPECT_EQ(t, shown.front());
}

// Serves the first half of the clip and then holds the connection until released.
struct StallingServer {
    explicit StallingServer(const std::string& body) : m_body(body) {}
    ~StallingServer() { Release(); }

    // The flag is set before the server is stopped, so a provider still waiting returns at once
    // instead of sitting out its 30 seconds. The lock is dropped first because the woken provider
    // needs the mutex to leave its wait.
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        server.Stop();
    }
    // Returns false if the game has not fetched the first half within 30 seconds. The predicate
    // also covers a half that was sent before this call.
    bool WaitUntilHalfSent() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_halfSent; });
    }

    std::string m_body;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_halfSent = false, m_released = false;
    // Declared last, so the members its handler uses are built before it and destroyed after it.
    LocalHttpServer server{[this](httplib::Server& s) {
        s.Get("/promo/stack.mp4", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                m_body.size(), "video/mp4", [this](size_t offset, size_t, httplib::DataSink& sink) {
                    // For a body of 1001 bytes the first call sends 500; the next one arrives with
                    // offset 500, reports the half as sent and blocks.
                    const size_t half = m_body.size() / 2;
                    if (offset < half) return sink.write(m_body.data() + offset, half - offset);
                    std::unique_lock lock(m_mutex);
                    m_halfSent = true;
                    m_changed.notify_all();
                    m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_released; });
                    // False makes the server abort the response, so the second half is never sent
                    // although the full length was announced.
                    return false;
                });
        });
    }};
};

TEST(CrossPromoRunTest, GameKilledDuringADownloadLeavesNoCacheFileAndTheNextRunDownloadsIt) {
    const std::string clip = MakeClip();
    ScratchFolder folder;
    const auto data = folder.Path() / "data";
    {
        StallingServer stalling(clip);
        WriteRemote(folder.Path() / "remote.json", stalling.server.Url("/promo/stack.mp4"));
        std::vector<std::string> args = {VX_GAME_BINARY,
                                         "--headless",
                                         "--quiet",
                                         "--data-dir",
                                         data.string(),
                                         "--remote-file",
                                         (folder.Path() / "remote.json").string(),
                                         "--max-seconds",
                                         "100000"};
        // The pointers lead into the strings of args, which must stay unchanged until the spawn.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, VX_GAME_BINARY, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        const bool half = stalling.WaitUntilHalfSent();
        // Kill and wait come before the assertion on half, which leaves the test on failure and
        // would otherwise leave the game running.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(half) << "the game never asked for the video";
        // Shows that the game was still running when the signal came and had not ended by itself.
        EXPECT_TRUE(WIFSIGNALED(status));
    }
    EXPECT_FALSE(std::filesystem::exists(data / "stack.mp4")) << "a killed download counts as not cached";
    // Any name containing stack.mp4 counts, so a partial file under a longer name fails too. The
    // iterator throws if the game never created the folder.
    for (const auto& e : std::filesystem::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find("stack.mp4"), std::string::npos) << e.path();

    // The next run downloads it whole.
    LocalHttpServer full([&](httplib::Server& s) {
        s.Get("/promo/stack.mp4",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(clip, "video/mp4"); });
    });
    WriteRemote(folder.Path() / "remote.json", full.Url("/promo/stack.mp4"));
    LaunchOptions options = Options(folder);
    options.maxSeconds = 6;
    ASSERT_EQ(RunGame(options), 0);
    EXPECT_EQ(ReadFile(data / "stack.mp4"), clip);
}

}  // namespace
}  // namespace vx::test_support
