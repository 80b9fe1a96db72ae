// The cross-promotion window and the background video loader, in runs of the game against a
// local HTTP server that serves generated clips.

#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "engine/Engine.h"
#include "platform/LocalHttpServer.h"
#include "services/CrossPromoLoader.h"
#include "services/PromoRun.h"
#include "services/PromoVideoCache.h"
#include "support/ClipWriter.h"
#include "support/ErrorLogListener.h"

namespace vx::test_support {
namespace {

using Json = nlohmann::json;

// Drives the promotion window and the loader frame by frame through PromoRun: a test builds a
// remote document from entry texts, starts a run, steps frames until an event or a file appears,
// and compares events, logs, request counts and files. Window and loader share one data folder,
// where a video is named by the last path segment of its link or by its identifier, so a file put
// there before Start counts as cached. A second Start on the same PromoRun keeps that folder and
// plays the next launch. Tests without a server use links to a local port 9 and never need an
// answer from it.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A clip's bytes, made once per shape.
const std::string& Clip(int width, int height) {
    // std::map keeps its elements in place when more shapes are added, so a returned reference
    // stays valid.
    static std::map<std::pair<int, int>, std::string> clips;
    // The lookup creates an empty text for a new shape, and empty is the mark for not made yet.
    auto& bytes = clips[{width, height}];
    if (bytes.empty()) {
        ScratchFolder folder;
        const auto file = folder.Path() / "clip.mp4";
        EXPECT_EQ(WriteClip(file.string(), {width, height, 10, 30}), "");
        bytes = ReadFile(file);
    }
    return bytes;
}

/// Serves clips under /v/..., counts the requests per path, answers 404 under /missing/.
struct ClipServer {
    // Guarded by mutex, because requests are counted by the server while the test reads the
    // counts.
    std::map<std::string, int> hits;
    std::mutex mutex;
    // Declared after the map and the mutex, so both exist before the first request and outlive the
    // server.
    LocalHttpServer server{[this](httplib::Server& s) {
        s.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex);
                ++hits[req.path];
            }
            // Status 200 and a video content type with a body that is no video: only the content
            // itself can give it away.
            if (req.path.starts_with("/junk/")) {
                res.set_content("<html>a portal's login page, no video</html>", "video/mp4");
                return;
            }
            if (req.path.starts_with("/missing/")) {
                res.status = 404;
                res.set_content("no such video", "text/plain");
                return;
            }
            res.set_content(Clip(320, 180), "video/mp4");
        });
    }};
    // A path that was never asked for reads as 0, because the lookup creates its counter.
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex);
        return hits[path];
    }
    std::string Url(const std::string& path) const { return server.Url(path); }
};

// Joins the five fields in the order the game splits them: name, Android identifier, iOS
// identifier, video site flag, video. Nothing is escaped, so a semicolon inside an argument would
// add a field.
std::string Entry(const std::string& name, const std::string& id, const std::string& video,
                  bool site = false) {
    return name + ";" + id + ";1499834153;" + (site ? "true" : "false") + ";" + video;
}

TEST(CrossPromoTest, OnlyEntriesOfFiveFieldsWithAnAndroidIdentifierAreTaken) {
    PromoRun run;
    // Only key 3 can pass: key 1 has four fields, key 2 has six, key 4 has an empty identifier,
    // and key 12 lies beyond the keys 0 to 9 that are read.
    run.Start(PromoRemote({{3, Entry("Stack Tower", "com.tqb.Stack", "http://127.0.0.1:9/v/a.mp4")},
                           {1, "Four;com.tqb.Four;1;false"},
                           {2, "Six;com.tqb.Six;1;false;http://127.0.0.1:9/v/a.mp4;x"},
                           {4, "Empty id;;1;false;http://127.0.0.1:9/v/a.mp4"},
                           {12, Entry("Beyond nine", "com.tqb.Twelve", "http://127.0.0.1:9/v/a.mp4")}}));
    run.Frame();
    CrossPromo& promo = *run.promo();
    // Must stop the test on failure, since front() of an empty list is undefined.
    ASSERT_EQ(promo.m_videoOnServer->size(), 1u);
    const CrossVideoData& entry = promo.m_videoOnServer->front();
    EXPECT_EQ(entry.wwwName, "Stack Tower");
    EXPECT_EQ(entry.wwwAndriodGameID, "com.tqb.Stack");
    EXPECT_EQ(entry.wwwiOSGameID, "1499834153");
    EXPECT_EQ(entry.wwwUseYouTube, "false");
    EXPECT_EQ(entry.wwwVideoLink, "http://127.0.0.1:9/v/a.mp4");
    EXPECT_EQ(promo.m_buttonLink, "https://play.google.com/store/apps/details?id=com.tqb.Stack");
    EXPECT_EQ(PromoRun::Count(PromoRun::Logs(), "Loaded 1 video"), 3)
        << "list built at start and for the pick";
}

TEST(CrossPromoTest, EntryTextsAreBoundedInLength) {
    const std::string link = "http://127.0.0.1:9/v/a.mp4";
    // The name is empty, so letters put in front of this text become the name and set the total
    // length without changing the number of fields.
    const std::string base = Entry("", "com.tqb.Long", link);
    struct Case {
        std::string text;
        bool taken;
    };
    // The base text has 57 bytes, so with the limit of 4096 the first case adds 4039 letters and
    // just fits, while the second is one byte too long. The text ending in an extra semicolon is
    // short enough but has six fields; the plain base shows that an empty name is accepted.
    const Case cases[] = {
        {std::string(CrossPromo::c_maxEntryBytes - base.size(), 'n') + base, true},
        {std::string(CrossPromo::c_maxEntryBytes + 1 - base.size(), 'n') + base, false},
        {std::string(500000, ';'), false},
        {base + ";", false},
        {base, true},
    };
    for (const Case& c : cases) {
        // Marks a failure by the length of the text, as the text itself can be half a million
        // characters long.
        SCOPED_TRACE(c.text.size());
        std::string refusal;
        EXPECT_EQ(CrossPromo::ParseEntry(c.text, &refusal).has_value(), c.taken) << refusal;
    }
}

// An entry of half a million ";" used to be split again at every retry, ten times a second, on
// every launch (the document is cached): it is refused by its length, said once, and no entry
// text is parsed twice while the document stays the same.
TEST(CrossPromoTest, AnOverlongEntryIsRefusedOnceAndTheRetriesParseNothingAgain) {
    PromoRun run;
    run.Start(PromoRemote({{0, std::string(500000, ';')}}));
    run.Frames(51);  // about ten retries
    const auto logs = PromoRun::Logs();
    EXPECT_GE(PromoRun::Count(logs, "No Data"), 9);
    EXPECT_TRUE(run.promo()->m_videoOnServer->empty());
    EXPECT_EQ(PromoRun::Count(logs,
                              "Promotion entry 'ad_cross_promo_0' is not used: it is 500000 bytes long, "
                              "more than 4096"),
              1);
    // One pass over the keys gives 10; if each of about ten retries parsed again, the count would
    // be near 100.
    EXPECT_EQ(CrossPromo::EntryTextsParsed(), 10u) << "each of the ten keys once";
}

TEST(CrossPromoTest, SwitchAbsentRetriesEveryTenthOfASecondAndSwitchOffDoesNot) {
    PromoRun run;
    // The document has no promotion switch at all. That counts as data not there yet, so the start
    // is tried again, unlike a switch that is set to false.
    run.Start(Json{{"config", "remote-ok"}});
    run.Frames(51);  // about one second
    auto logs = PromoRun::Logs();
    EXPECT_EQ(PromoRun::Count(logs, "REMOTE CONFIG: remote-ok"), 1);
    const int tries = PromoRun::Count(logs, "No Data");
    // 51 frames of 0.02 s make 1.02 s, which holds ten retries at 0.1 s; one more or less is
    // allowed for the first try and for rounding.
    EXPECT_GE(tries, 9);
    EXPECT_LE(tries, 11);
    EXPECT_TRUE(run.promo()->IsInvoking("StartCrossPromo"));
    EXPECT_FALSE(run.window().activeSelf());

    // Logs() covers the current run only: the "No Data" lines of the first half must not be in it
    // for the zero below to hold.
    run.Start(PromoRemote({{0, Entry("A", "com.a", "http://127.0.0.1:9/v/a.mp4")}}, false));
    run.Frames(20);
    logs = PromoRun::Logs();
    EXPECT_EQ(PromoRun::Count(logs, "CROSS PROMO DISABLE"), 2) << "at the list building and at the start";
    EXPECT_EQ(PromoRun::Count(logs, "No Data"), 0);
    EXPECT_FALSE(run.promo()->IsInvoking("StartCrossPromo"));
    EXPECT_EQ(PromoRun::Count(logs, "REMOTE CONFIG: false"), 1);
}

TEST(CrossPromoTest, UncachedVideoIsDownloadedThenShownAndACachedOneShowsWithoutLoading) {
    ClipServer server;
    const std::string link = server.Url("/v/stack.mp4");
    const Json remote = PromoRemote({{5, Entry("Stack Tower", "com.tqb.Stack", link)}});
    PromoRun run;
    run.Start(remote);
    ASSERT_TRUE(run.RunUntil([&] { return run.HasEvent("ADS_PROMO_SHOW"); }));
    EXPECT_EQ(run.EventNames(), (std::vector<std::string>{"ADS_PROMO_START_LOAD", "ADS_PROMO_COMPLETE_LOAD",
                                                          "ADS_PROMO_SHOW"}));
    const Json params = Json::array({{"game_name", "Stack Tower"},
                                     {"platform", "android"},
                                     {"game_id", "com.tqb.Stack"},
                                     {"video", link}});
    for (const auto& e : run.events) {
        if (e.name.starts_with("ADS_PROMO_")) {
            EXPECT_EQ(Json::parse(e.params.dump()), params) << e.name;
        }
    }
    EXPECT_EQ(ReadFile(run.DataDir() / "stack.mp4"), Clip(320, 180)) << "the whole body is the cache file";
    EXPECT_TRUE(run.window().activeSelf());
    EXPECT_EQ(run.promo()->m_gameName->text(), "Stack Tower");

    // Pop-up: 1.2 after 0.3 s, exactly 1 after 0.5 s, and the video keeps playing.
    float peak = 0.0f;
    int peakFrame = 0;
    // 30 frames of 0.02 s cover 0.6 s, a little more than the 0.5 s of the pop-up, so both the
    // peak and the final scale are seen.
    for (int frame = 1; frame <= 30; ++frame) {
        run.Frame();
        const float scale = run.window().transform().localScale().x;
        // The strict comparison keeps the first frame that reaches the peak.
        if (scale > peak) {
            peak = scale;
            peakFrame = frame;
        }
    }
    EXPECT_NEAR(peak, 1.2f, 1e-5f);
    // The peak is due at frame 15; the tolerance of 0.05 s admits frames 13 to 17.
    EXPECT_NEAR(peakFrame * 0.02, 0.3, 0.05);
    EXPECT_EQ(run.window().transform().localScale(), Vec3(1.0f)) << "settles at exactly 1";
    VideoPlayer* player = run.promo()->m_videoPlayer.Get();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->width(), 320);
    EXPECT_TRUE(run.RunUntil([&] { return player->framesShown() > 5; })) << "the video plays on";
    ASSERT_TRUE(run.promo()->m_renderTexture->writtenPixels()) << "frames reach the render texture";

    // The next run (the loader has downloaded nothing more) plays it from the cache.
    const int hits = server.Hits("/v/stack.mp4");
    run.Start(remote);
    ASSERT_TRUE(run.RunUntil([&] { return run.HasEvent("ADS_PROMO_SHOW"); }));
    // 150 frames are 3 s, longer than the 2 s the loader waits before its walk, so a second fetch
    // by the loader would show in the count.
    run.Frames(150);
    EXPECT_EQ(run.EventNames(), (std::vector<std::string>{"ADS_PROMO_SHOW"}));
    EXPECT_EQ(server.Hits("/v/stack.mp4"), hits) << "neither the window nor the loader fetched it again";
}

TEST(CrossPromoTest, WindowHeightFollowsTheVideoShapeBetweenSquareAndTwiceAsWide) {
    struct Case {
        int width, height;
        float windowHeight;
    };
    // Height is 244 divided by the aspect ratio, plus 130 for the rest of the window, with the
    // ratio held between 1 and 2. 320x180 gives 137.25 + 130 = 267.25; 180x320 has ratio 0.56,
    // taken as 1, and gives 374; 600x200 has ratio 3, taken as 2, and gives 122 + 130 = 252.
    const Case cases[] = {{320, 180, 244.0f / (320.0f / 180.0f) + 130.0f},  // about 267
                          {180, 320, 374.0f},
                          {600, 200, 252.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        PromoRun run;
        // Written before Start, so the video is cached and no load events may appear.
        std::ofstream(run.DataDir() / "shape.mp4", std::ios::binary) << Clip(c.width, c.height);
        run.Start(PromoRemote({{0, Entry("Shape", "com.shape", "http://127.0.0.1:9/v/shape.mp4")}}));
        // The shipped window is 374 high, its video area 244.
        ASSERT_TRUE(run.RunUntil([&] { return run.HasEvent("ADS_PROMO_SHOW"); }));
        // In this rectangle w is the height and z the width.
        EXPECT_NEAR(run.WindowRect().w, c.windowHeight, 0.01f);
        EXPECT_EQ(run.WindowRect().z, 280.0f) << "the width never changes";
        EXPECT_EQ(run.EventNames(), (std::vector<std::string>{"ADS_PROMO_SHOW"}));
    }
}

TEST(CrossPromoTest, OpenButtonReportsOpensTheStorePageAndHidesTheWindow) {
    PromoRun run;
    std::ofstream(run.DataDir() / "open.mp4", std::ios::binary) << Clip(320, 180);
    run.Start(PromoRemote({{0, Entry("Open Me", "com.tqb.OpenMe", "http://127.0.0.1:9/v/open.mp4")}}));
    ASSERT_TRUE(run.RunUntil([&] { return run.HasEvent("ADS_PROMO_SHOW"); }));
    run.Frames(30);
    bool pressed = false;
    // The button is found by the handler it is bound to, so the test does not depend on its name
    // or place in the scene.
    for (Button* b : run.app().world().FindObjectsOfType<Button>())
        if (b->IsInteractable() && b->onClick().IsBoundTo("OnClickOpenGame")) pressed = b->Press();
    ASSERT_TRUE(pressed);
    // No frame is stepped after the press: the event, the link and the hiding must all have
    // happened by the time Press() returns.
    EXPECT_EQ(run.events.back().name, "ADS_PROMO_OPEN");
    EXPECT_EQ(Json::parse(run.events.back().params.dump()),
              Json::array({{"game_name", "Open Me"},
                           {"platform", "android"},
                           {"game_id", "com.tqb.OpenMe"},
                           {"video", "http://127.0.0.1:9/v/open.mp4"}}));
    EXPECT_EQ(run.links,
              (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.tqb.OpenMe"}));
    EXPECT_FALSE(run.window().activeSelf());
    EXPECT_FALSE(run.promo()->m_videoPlayer->isPlaying()) << "a hidden window decodes nothing";
}

TEST(CrossPromoTest, EmptyNameIsTakenButShowsNothing) {
    PromoRun run;
    // The clip is cached, so a missing download cannot be the reason that nothing shows.
    std::ofstream(run.DataDir() / "a.mp4", std::ios::binary) << Clip(320, 180);
    run.Start(PromoRemote({{0, Entry("", "com.noname", "http://127.0.0.1:9/v/a.mp4")}}));
    run.Frames(60);
    EXPECT_EQ(run.promo()->m_videoOnServer->size(), 1u);
    EXPECT_FALSE(run.window().activeSelf());
    EXPECT_TRUE(run.EventNames().empty());
    // The empty name ends the attempt for this run; it is not treated like missing data, which
    // would be retried.
    EXPECT_FALSE(run.promo()->IsInvoking("StartCrossPromo"));
}

TEST(CrossPromoTest, FailedDownloadLogsWritesNothingAndIsTriedAgainNextRun) {
    ClipServer server;
    const Json remote = PromoRemote({{0, Entry("Gone", "com.gone", server.Url("/missing/gone.mp4"))}});
    PromoRun run;
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        run.Start(remote);
        ASSERT_TRUE(run.RunUntil([&] { return run.HasEvent("ADS_PROMO_LOAD_ERROR"); }));
        // The loader asks for the same link on its own walk, after the window has already failed.
        // Only when it has destroyed itself is the request count final.
        run.RunUntil([&] { return run.app().world().FindObjectsOfType<CrossPromoLoader>().empty(); });
        run.Frames(10);
        // There is one pair of events for two requests, because the loader's own attempt reports
        // no event.
        EXPECT_EQ(run.EventNames(),
                  (std::vector<std::string>{"ADS_PROMO_START_LOAD", "ADS_PROMO_LOAD_ERROR"}));
        EXPECT_GE(PromoRun::Count(PromoRun::Logs(), "HTTP 404 Not Found"), 1);
        EXPECT_FALSE(std::filesystem::exists(run.DataDir() / "gone.mp4"));
        EXPECT_FALSE(run.window().activeSelf());
        // The window and the loader each try once per run.
        EXPECT_EQ(server.Hits("/missing/gone.mp4"), 2 * launch);
    }
}

// A 200 answer whose body is no video (a portal's page, a truncated file) is not kept: the next
// run asks for it again. A cached file that does not play is removed, and fetched again.
TEST(CrossPromoTest, ADownloadThatIsNoVideoIsNotKeptAndACachedOneThatDoesNotPlayIsRemoved) {
    ClipServer server;
    const Json remote = PromoRemote({{0, Entry("Junk", "com.junk", server.Url("/junk/junk.mp4"))}});
    PromoRun run;
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        run.Start(remote);
        ASSERT_TRUE(run.RunUntil([&] { return run.HasEvent("ADS_PROMO_LOAD_ERROR"); }));
        run.RunUntil([&] { return run.app().world().FindObjectsOfType<CrossPromoLoader>().empty(); });
        EXPECT_GE(
            PromoRun::Count(PromoRun::Logs(), "The promotion video from " + server.Url("/junk/junk.mp4") +
                                                  " is not a playable video; it is not kept"),
            1);
        EXPECT_FALSE(run.window().activeSelf());
        // Searches within the names, so a leftover temporary file that contains the name is caught
        // as well.
        for (const auto& e : std::filesystem::directory_iterator(run.DataDir()))
            EXPECT_EQ(e.path().filename().string().find("junk.mp4"), std::string::npos) << e.path();
        EXPECT_EQ(server.Hits("/junk/junk.mp4"), 2 * launch)
            << "the window and the loader each ask once a run";
    }

    // A file already in the cache that is no video: removed when it fails to play; the loader
    // then fetches the real one.
    std::ofstream(run.DataDir() / "a.mp4", std::ios::binary) << "not a video";
    run.Start(PromoRemote({{0, Entry("A", "com.a", server.Url("/v/a.mp4"))}}));
    // ReadFile gives an empty text while the file is missing, so the condition can be polled
    // through the removal and until the new file is in place.
    ASSERT_TRUE(run.RunUntil([&] { return ReadFile(run.DataDir() / "a.mp4") == Clip(320, 180); }))
        << "the loader fetched the real clip in its place";
    EXPECT_EQ(
        PromoRun::Count(PromoRun::Logs(), "The cached promotion video " + (run.DataDir() / "a.mp4").string() +
                                              " does not play; it is removed and fetched again next time"),
        1);
    // The window does not come back within this run once its cached file has failed; the fetched
    // clip is shown at the next launch.
    EXPECT_FALSE(run.HasEvent("ADS_PROMO_SHOW"));
    // A single request: the loader's. The window removes the bad file but does not download a new
    // one itself.
    EXPECT_EQ(server.Hits("/v/a.mp4"), 1);
    run.Start(PromoRemote({{0, Entry("A", "com.a", server.Url("/v/a.mp4"))}}));
    EXPECT_TRUE(run.RunUntil([&] { return run.HasEvent("ADS_PROMO_SHOW"); }));
}

TEST(CrossPromoTest, VideoSiteEntryIsResolvedToTheBestMuxedMp4AndCachedUnderItsIdentifier) {
    ClipServer server;
    PromoRun run;
    run.Start(PromoRemote({{0, Entry("Site", "com.site", "dQw4w9WgXcQ", true)}}));
    StreamListResult streams;
    streams.ok = true;
    // The 640x360 stream must win over 320x180. The 1920x1080 one is larger still but has no audio
    // codec, so it is not muxed and must be passed over.
    streams.streams = {{server.Url("/v/low.mp4"), "mp4", "avc1", "mp4a", 320, 180, 300},
                       {server.Url("/v/high.mp4"), "mp4", "avc1", "mp4a", 640, 360, 600},
                       {server.Url("/v/video-only.mp4"), "mp4", "avc1", "none", 1920, 1080, 3000}};
    // The answer is stored before any frame is stepped, so it is ready when the resolver is asked.
    run.resolver->answers["dQw4w9WgXcQ"] = streams;
    ASSERT_TRUE(run.RunUntil([&] { return run.HasEvent("ADS_PROMO_SHOW"); }));
    // A video site entry has no file name in its link, so the identifier plus .mp4 names the cache
    // file.
    EXPECT_TRUE(std::filesystem::exists(run.DataDir() / "dQw4w9WgXcQ.mp4"));
    EXPECT_GE(server.Hits("/v/high.mp4"), 1);
    EXPECT_EQ(server.Hits("/v/low.mp4") + server.Hits("/v/video-only.mp4"), 0);

    // No muxed MP4: an exception entry in the log, nothing shown.
    test_support::ExpectErrorLog("No supported streams in youtube video 'audioOnly'");
    run.Start(PromoRemote({{0, Entry("Site", "com.site", "audioOnly", true)}}));
    StreamListResult audio;
    audio.ok = true;
    // The single stream has audio only, which leaves nothing to pick.
    audio.streams = {{server.Url("/v/a.m4a"), "m4a", "none", "mp4a", 0, 0, 128}};
    run.resolver->answers["audioOnly"] = audio;
    run.Frames(200);
    EXPECT_GE(PromoRun::Count(PromoRun::Logs(),
                              "NotSupportedException: No supported streams in youtube video 'audioOnly'"),
              1);
    EXPECT_FALSE(run.window().activeSelf());
}

// ---- the loader ---------------------------------------------------------------------------

TEST(CrossPromoLoaderTest, WalksOnceSkipsCachedFilesSharesNamesAndDestroysItself) {
    test_support::ExpectErrorLog("Exception: unknown video");
    ClipServer server;
    PromoRun run(true, false);
    // These bytes are no video and differ from what the server sends, so the check further down
    // can tell whether the loader left the file alone. The loader goes by the file's presence and
    // does not try to play it.
    std::ofstream(run.DataDir() / "cached.mp4", std::ios::binary) << "old bytes";
    // The empty document offers no promotions, so the requests counted below come from the list
    // handed to the loader.
    run.Start(Json::object());
    auto list = std::make_shared<CrossPromoLoader::VideoList>();
    auto entry = [](std::string link, std::string site = "false") {
        CrossVideoData d;
        d.wwwName = "X";
        d.wwwAndriodGameID = "com.x";
        d.wwwVideoLink = std::move(link);
        d.wwwUseYouTube = std::move(site);
        return d;
    };
    list->push_back(entry(server.Url("/v/cached.mp4")));
    // This link and the next differ only in their folder; both are cached as clip.mp4, so the
    // first one fetched settles the second.
    list->push_back(entry(server.Url("/v/one/clip.mp4")));
    list->push_back(entry(server.Url("/v/two/clip.mp4")));
    list->push_back(entry("siteId", "true"));
    // The resolver gets no answer for this identifier. The exception is logged, and the loader
    // must still finish and destroy itself.
    list->push_back(entry("unknownId", "true"));
    StreamListResult streams;
    streams.ok = true;
    streams.streams = {{server.Url("/v/site.mp4"), "mp4", "avc1", "mp4a", 640, 360, 600}};
    run.resolver->answers["siteId"] = streams;

    CrossPromoLoader::InitLoadAndSaveAllVideo(list);
    // The second call must not create another loader while the first is waiting.
    CrossPromoLoader::InitLoadAndSaveAllVideo(list);
    EXPECT_EQ(run.app().world().FindObjectsOfType<CrossPromoLoader>().size(), 1u) << "once per process";
    // 90 frames are 1.8 s, just short of the 2 s delay.
    run.Frames(90);
    EXPECT_EQ(server.Hits("/v/one/clip.mp4"), 0) << "the walk starts 2 seconds later";
    ASSERT_TRUE(
        run.RunUntil([&] { return run.app().world().FindObjectsOfType<CrossPromoLoader>().empty(); }));
    EXPECT_EQ(ReadFile(run.DataDir() / "cached.mp4"), "old bytes");
    EXPECT_EQ(server.Hits("/v/cached.mp4"), 0);
    EXPECT_EQ(server.Hits("/v/one/clip.mp4"), 1);
    EXPECT_EQ(server.Hits("/v/two/clip.mp4"), 0) << "a second link of the same last segment counts as cached";
    EXPECT_EQ(ReadFile(run.DataDir() / "clip.mp4"), Clip(320, 180));
    EXPECT_EQ(ReadFile(run.DataDir() / "siteId.mp4"), Clip(320, 180));
    // Each identifier is asked for once, in the order of the list.
    EXPECT_EQ(run.resolver->asked, (std::vector<std::string>{"siteId", "unknownId"}));
    EXPECT_GE(PromoRun::Count(PromoRun::Logs(), "Exception: unknown video"), 1);

    // The loader stays done for the rest of the process, also in the next scene.
    list->push_back(entry(server.Url("/v/late.mp4")));
    CrossPromoLoader::InitLoadAndSaveAllVideo(list);
    SceneManager::LoadScene(2);
    // 200 frames are 4 s, twice the start delay, so a second walk would have had time to begin.
    run.Frames(200);
    EXPECT_EQ(server.Hits("/v/late.mp4"), 0);
}

TEST(CrossPromoLoaderTest, HostileCacheNamesAreRefusedAndNothingIsWrittenOutsideTheDataFolder) {
    ClipServer server;
    PromoRun run(true, false);
    run.Start(Json::object());
    const std::string base = server.Url("/v/");
    // The flag picks the rule: "false" takes the name from the link's path, "true" uses the text
    // as an identifier. Covered are empty and dot names, separators, control characters, a leading
    // dot, names over the limit and names such as save.db that stay refused with a query behind
    // them. The text with the NUL is given its length, 8, because building it from a plain literal
    // would stop at the NUL.
    const std::vector<std::pair<std::string, std::string>> hostile = {
        {base, "false"},  // empty last segment
        {base + ".", "false"},
        {base + "..", "false"},
        {base + "..\\..\\evil.mp4", "false"},
        {base + "a\\b.mp4", "false"},
        {base + std::string("nul\0.mp4", 8), "false"},
        {base + "tab\there.mp4", "false"},
        {base + "line\nbreak.mp4", "false"},
        {base + std::string(201, 'a'), "false"},
        {base + ".hidden.mp4", "false"},
        {base + "save.db", "false"},
        {base + "game.lock", "false"},
        {base + "game.lock?v=1", "false"},
        {base + "save.db-wal", "false"},
        {base + "remote_config.json", "false"},
        {base + "trusted_clock.txt", "false"},
        {"../../escape", "true"},
        {"a/b", "true"},
        {"..", "true"},
        {"", "true"},
        {"id with blanks", "true"},
        {std::string(65, 'v'), "true"},
        {"%2e%2e", "true"},
    };
    auto list = std::make_shared<CrossPromoLoader::VideoList>();
    for (const auto& [link, site] : hostile) {
        CrossVideoData d;
        d.wwwAndriodGameID = "com.x";
        d.wwwVideoLink = link;
        d.wwwUseYouTube = site;
        list->push_back(d);
    }
    // The name comes from the path: a query or a fragment never names the file. A long but
    // allowed name is fine.
    CrossVideoData fine;
    fine.wwwVideoLink = base + "clip.mp4?v=2";
    list->push_back(fine);
    // The query holds slashes itself, so it must be cut off before the last segment is looked for;
    // otherwise the name would be y instead of good.mp4. The fragment in the next entry tests the
    // same, with z.
    fine.wwwVideoLink = base + "good.mp4?x=/../../y";
    list->push_back(fine);
    fine.wwwVideoLink = base + "frag.mp4#/../z";
    list->push_back(fine);
    // 200 characters is the longest name allowed; the refused list has the same shape with 201.
    fine.wwwVideoLink = base + std::string(200, 'b');
    list->push_back(fine);

    auto names = [](const std::filesystem::path& folder) {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            out.insert(e.path().filename().string());
        return out;
    };
    // Both listings are taken after Start, so files the run makes for itself at launch do not
    // count as written by the loader.
    const std::set<std::string> runBefore = names(run.Folder());
    const std::set<std::string> dataBefore = names(run.DataDir());

    CrossPromoLoader::InitLoadAndSaveAllVideo(list);
    ASSERT_TRUE(
        run.RunUntil([&] { return run.app().world().FindObjectsOfType<CrossPromoLoader>().empty(); }));

    // Each refused entry logs one line, so the count shows that none was dropped silently and no
    // allowed name was refused.
    int refused = 0;
    for (const std::string& line : PromoRun::Logs())
        if (line.starts_with("Promotion video skipped: the cache name of ")) ++refused;
    EXPECT_EQ(refused, static_cast<int>(hostile.size()));
    std::set<std::string> added;
    for (const auto& e : std::filesystem::directory_iterator(run.DataDir())) {
        const std::string name = e.path().filename().string();
        if (!dataBefore.count(name)) added.insert(name);
        // Also rules out a folder created from a name with a separator in it.
        EXPECT_TRUE(e.is_regular_file()) << name;
    }
    EXPECT_EQ(added, (std::set<std::string>{"clip.mp4", "good.mp4", "frag.mp4", std::string(200, 'b')}))
        << "only the allowed names were written";
    EXPECT_EQ(names(run.Folder()), runBefore) << "nothing beside the data folder";
    // One level above the run's folder, where the entry with two steps up would land and which
    // neither listing covers.
    EXPECT_FALSE(std::filesystem::exists(run.Folder().parent_path() / "evil.mp4"));
    // Asks the naming functions directly as well: an empty result is how they refuse a name, so
    // callers must check for it before building a path.
    for (const auto& [link, site] : hostile) {
        SCOPED_TRACE(link);
        EXPECT_EQ(site == "true" ? CrossPromo::GetNameFromYoutube(link) : CrossPromo::GetNameFromUrl(link),
                  "");
    }
}

}  // namespace
}  // namespace vx::test_support
