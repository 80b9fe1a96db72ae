// The desktop house advert: readiness after initialisation and loading, the outcomes of closing
// early, late or never, results delivered in a frame, the overlay across a scene load, touches
// it swallows, the trace lines, and the ads manager's answer through it.

#include "services/HouseVideoAds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/Interaction.h"
#include "engine/HeadlessScript.h"
#include "engine/TestGame.h"
#include "engine/input/InputModule.h"
#include "engine/input/SwipeGestureRecognizer.h"
#include "engine/ui/UiModule.h"
#include "services/AdsNetwork.h"
#include "services/ServicesTestApp.h"

namespace vx {
namespace {

using nlohmann::json;
using test_support::ScratchFolder;
using test_support::TestGame;
using ::testing::ElementsAre;

// The length of one frame in game seconds, used to turn waiting times into frame counts.
constexpr double c_frame = 1.0 / 60.0;

// Two empty scenes with the input and UI modules and the house advert, as a window run has them
// (without drawing).
class HouseVideoAdsTest : public ::testing::Test {
protected:
    // The trace file is set in the config before the game is built, and the modules and the advert
    // are added before Start. The swipe recogniser stands for the game beneath the overlay: it
    // counts the swipes that reach it.
    HouseVideoAdsTest() {
        AppConfig config;
        config.traceFile = m_traceFolder.Path() / "trace.jsonl";
        game.emplace(std::vector<test_support::TestScene>{test_support::EmptyScene("One"),
                                                          test_support::EmptyScene("Two")},
                     config);
        input = game->app().AddModule(std::make_unique<InputModule>());
        input->RegisterScriptCommands(game->app());
        game->app().AddModule(std::make_unique<UiModule>())->RegisterScriptCommands(game->app());
        ads = InstallHouseAds(game->app());
        game->Start();
        swipe = std::make_shared<SwipeGestureRecognizer>();
        swipe->SetStateHandler([this](GestureRecognizer& r) {
            if (r.State() == GestureState::Ended) ++swipes;
        });
        input->gestures().Register(swipe);
    }

    // Adding 0.5 rounds to the nearest frame, so that 0.9 s gives 54 frames even if the division
    // lands just under 54.
    void Seconds(double seconds) { game->Frames(static_cast<int>(seconds / c_frame + 0.5)); }
    void Line(json line) {
        game->app().script().Append(std::move(line));
        // Twenty frames are a third of a second, enough for the 0.15 s swipes (9 frames) to finish
        // and for a result to be delivered before the test goes on.
        game->Frames(20);
    }
    /// Initialises and waits out the loading.
    void Ready() {
        ads->Initialize("3461257", false);
        // The extra 0.1 s keeps the check clear of the exact frame in which loading ends. In a
        // test that shows several adverts this wait also covers the loading of the next one.
        Seconds(HouseVideoAds::c_loadSeconds + 0.1);
    }
    // Records each result together with the frame it came in, so that tests can check the moment
    // of delivery as well as the outcome.
    void Show(const char* placement) {
        ads->Show(placement, VideoAdShowOptions{[this](VideoAdResult r) {
                      results.push_back(r);
                      resultFrames.push_back(Time::frameCount());
                  }});
    }
    // Gives the advert lines of the trace as "placement result", in file order, and passes over
    // lines of other kinds. It reads the file while the game is still running.
    std::vector<std::string> AdTrace() const {
        std::vector<std::string> out;
        std::ifstream in(m_traceFolder.Path() / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            const json j = json::parse(line);
            if (j["kind"] == "ad")
                out.push_back(j["placement"].get<std::string>() + " " + j["result"].get<std::string>());
        }
        return out;
    }

    // Declared before the game, so the folder is removed only after the game that writes its trace
    // there is gone.
    ScratchFolder m_traceFolder;
    // Optional because the config needs the folder's path first; the constructor fills it in.
    std::optional<TestGame> game;
    InputModule* input = nullptr;
    HouseVideoAds* ads = nullptr;
    std::shared_ptr<SwipeGestureRecognizer> swipe;
    int swipes = 0;
    std::vector<VideoAdResult> results;
    std::vector<long long> resultFrames;
};

TEST_F(HouseVideoAdsTest, ReadyOnlyOnceInitialisedAndLoadedAndNotWhileShowing) {
    // Longer than the loading takes, which shows that time alone does not make an advert ready
    // without Initialize.
    Seconds(2);
    EXPECT_FALSE(ads->IsInitialized());
    EXPECT_FALSE(ads->IsReady("rewardedVideo")) << "never ready before initialisation";

    ads->Initialize("3461257", false);
    EXPECT_TRUE(ads->IsInitialized());
    EXPECT_FALSE(ads->IsReady("rewardedVideo")) << "still loading";
    // Together with the next wait this brackets the loading time: not ready at 0.9 s, ready at 1.1
    // s.
    Seconds(0.9);
    EXPECT_FALSE(ads->IsReady());
    Seconds(0.2);
    EXPECT_TRUE(ads->IsReady("rewardedVideo"));
    EXPECT_TRUE(ads->IsReady("video"));
    EXPECT_FALSE(ads->IsReady("banner")) << "a placement the service does not have";

    Show("rewardedVideo");
    EXPECT_FALSE(ads->IsReady("video")) << "one advert at a time";
    EXPECT_TRUE(game->app().IsBusy());
    // Closing also starts the loading of the next advert, which is why readiness comes back only
    // after another 1.1 s.
    ads->overlay()->OnClickClose();
    game->Frame();
    EXPECT_FALSE(game->app().IsBusy());
    EXPECT_FALSE(ads->IsReady("video")) << "the next advert loads first";
    Seconds(1.1);
    EXPECT_TRUE(ads->IsReady("video"));
}

TEST_F(HouseVideoAdsTest, OutcomeFollowsWhenAndHowTheAdvertIsClosed) {
    struct Case {
        const char* name;
        const char* placement;
        double closeAt;  // seconds after showing; < 0: never pressed
        VideoAdResult result;
        double endsAfter;  // seconds after showing when the overlay is gone
    };
    const double autoClose = 15 + HouseVideoAds::c_endCardSeconds;
    // The rewarded video plays for 15 s and the one between levels for 5 s. A rewarded one closed
    // at 3 s counts as skipped. A press at 2 s on the other does nothing, so it runs on and closes
    // itself at 5 + 10 = 15 s, still as finished.
    const Case cases[] = {
        {"rewarded closed early", "rewardedVideo", 3, VideoAdResult::Skipped, 3},
        {"rewarded closed after playing", "rewardedVideo", 15.5, VideoAdResult::Finished, 15.5},
        {"rewarded left open closes itself", "rewardedVideo", -1, VideoAdResult::Finished, autoClose},
        {"between levels: close only after it played", "video", 2, VideoAdResult::Finished, 5 + 10},
        {"between levels closed after playing", "video", 5.5, VideoAdResult::Finished, 5.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ready();
        results.clear();
        Show(c.placement);
        const double started = Time::realtimeSinceStartup();
        auto elapsed = [&] { return Time::realtimeSinceStartup() - started; };
        std::optional<double> gone;
        bool pressed = false;
        // The time limit makes an overlay that never closes fail at the assertion below instead of
        // looping forever.
        while (elapsed() < autoClose + 1 && !gone) {
            if (c.closeAt >= 0 && !pressed && elapsed() >= c.closeAt) {
                pressed = true;
                ads->overlay()->OnClickClose();
                // A press that is accepted takes the overlay away at once, so one still showing
                // here means the press was refused.
                if (ads->IsShowing()) {
                    // Not closable yet: the close button is not even on screen.
                    EXPECT_FALSE(ads->overlay()->closeButton()->activeInHierarchy());
                }
            }
            // This frame also delivers the result, so the end is measured about a frame after the
            // press; the tolerance of 0.05 s is three frames.
            game->Frame();
            if (!ads->IsShowing()) gone = elapsed();
        }
        ASSERT_TRUE(gone);
        EXPECT_NEAR(*gone, c.endsAfter, 0.05);
        // Matches the whole list, so a second result for the same showing would fail as well.
        EXPECT_THAT(results, ElementsAre(c.result));
    }
}

TEST_F(HouseVideoAdsTest, TheCountdownShowsTheSecondsLeftAndTheCloseButtonOnlyWhenAllowed) {
    Ready();
    Show("video");
    HouseAdvert* view = ads->overlay();
    EXPECT_EQ(view->countdownText(), "5");
    EXPECT_FALSE(view->closeButton()->activeSelf());
    Seconds(1.0);
    EXPECT_EQ(view->countdownText(), "4");
    // 4.5 s have now passed and the half second left reads "1": the countdown rounds up, and goes
    // blank only once the video has played.
    Seconds(3.5);
    EXPECT_EQ(view->countdownText(), "1");
    Seconds(0.6);
    EXPECT_EQ(view->countdownText(), "");
    EXPECT_TRUE(view->closeButton()->activeSelf());

    // The script's press line reaches the close button like any other.
    Line({{"do", "press"}, {"handler", "OnClickClose"}});
    EXPECT_FALSE(game->app().Failed());
    EXPECT_THAT(results, ElementsAre(VideoAdResult::Finished));

    // The next advert has to load before it can be shown.
    Seconds(1.1);
    Show("rewardedVideo");
    EXPECT_EQ(ads->overlay()->countdownText(), "15");
    EXPECT_TRUE(ads->overlay()->closeButton()->activeSelf()) << "a rewarded video may be given up at once";
}

TEST_F(HouseVideoAdsTest, ResultsArriveInALaterFrameNeverInsideShowOrTheClick) {
    Show("video");  // before initialisation
    EXPECT_TRUE(results.empty());
    // Taken in the same frame as Show, so the failure is expected exactly one frame later.
    const long long shownFrame = Time::frameCount();
    game->Frame();
    EXPECT_THAT(results, ElementsAre(VideoAdResult::Failed));
    EXPECT_THAT(resultFrames, ElementsAre(shownFrame + 1));

    Ready();
    // Drops the failure from the first part, so that the next check sees only the skipped result.
    results.clear();
    Show("rewardedVideo");
    Seconds(2);
    ads->overlay()->OnClickClose();
    EXPECT_TRUE(results.empty()) << "not from inside the click";
    game->Frame();
    EXPECT_THAT(results, ElementsAre(VideoAdResult::Skipped));
}

TEST_F(HouseVideoAdsTest, TheOverlaySurvivesASceneLoadAndStaysOnTop) {
    Ready();
    Show("rewardedVideo");
    Seconds(1);
    game->app().LoadScene(1);
    Seconds(1);
    ASSERT_EQ(game->app().activeSceneName(), "Two");
    ASSERT_NE(ads->overlay(), nullptr);
    // Two of the 15 seconds have passed, one on each side of the scene load, so the countdown
    // neither stopped nor started again.
    EXPECT_EQ(ads->overlay()->countdownText(), "13");
    // A tap on the close button (top right) goes through the UI like a finger.
    Line({{"do", "tap"}, {"at", {975, 1815}}});
    EXPECT_FALSE(ads->IsShowing());
    EXPECT_THAT(results, ElementsAre(VideoAdResult::Skipped));
    EXPECT_EQ(game->world().Find("HouseAdvert"), nullptr) << "the overlay goes with the showing";
}

TEST_F(HouseVideoAdsTest, NoSwipeGetsThroughTheOverlay) {
    Ready();
    Show("rewardedVideo");
    Line({{"do", "swipe"}, {"from", {540, 600}}, {"delta", {-300, 400}}, {"seconds", 0.15}});
    Line({{"do", "swipe"}, {"from", {100, 100}}, {"delta", {600, 0}}, {"seconds", 0.15}});
    EXPECT_EQ(swipes, 0);
    EXPECT_TRUE(ads->IsShowing()) << "a touch on the backdrop closes nothing";
    ads->overlay()->OnClickClose();
    game->Frame();
    // The same swipe as the first one above now counts, which proves that the overlay held it back
    // and not its length or speed.
    Line({{"do", "swipe"}, {"from", {540, 600}}, {"delta", {-300, 400}}, {"seconds", 0.15}});
    EXPECT_EQ(swipes, 1);
}

TEST_F(HouseVideoAdsTest, TraceLinesForNotReadyShownAndEachResult) {
    // Called for its side effect: asking before the advert is ready writes the "not_ready" line.
    ads->IsReady("rewardedVideo");
    Ready();
    Show("video");
    Seconds(5.5);
    ads->overlay()->OnClickClose();
    game->Frame();
    // Refused because the next advert is still loading, yet it leaves two lines in the trace,
    // "shown" and then "failed".
    Show("rewardedVideo");  // still loading the next one
    // Lets the failure be delivered, and so traced, before the next showing begins.
    game->Frame();
    Seconds(1.1);
    Show("rewardedVideo");
    ads->overlay()->OnClickClose();
    game->Frame();
    EXPECT_THAT(AdTrace(),
                ElementsAre("rewardedVideo not_ready", "video shown", "video finished", "rewardedVideo shown",
                            "rewardedVideo failed", "rewardedVideo shown", "rewardedVideo skipped"));
}

// The ads manager over the house advert: a rewarded video watched to the end answers yes.
TEST(HouseVideoAdsManagerTest, ARewardedVideoWatchedToTheEndAnswersYesAndArmsTheTimer) {
    ScratchFolder folder;
    test_support::ServicesTestApp run(folder);
    HouseVideoAds* ads = InstallHouseAds(run.app());
    // InitAds takes no arguments and reaches the advert installed just above, as the game id
    // shows, so the installation has to come first.
    AdsNetwork::InitAds();
    EXPECT_EQ(ads->gameId(), "3461257");
    run.Run(1.5);

    // An empty component whose only task is to run the routine.
    struct Host : Component {};
    auto* host = run.app().world().CreateObject("Host")->AddComponent<Host>();
    std::optional<bool> answer;
    host->StartRoutine(AdsNetwork::ShowVideoAds(ShowType::Rewarded, [&](bool watched) { answer = watched; }));
    // No frame has run since StartRoutine, so the routine gets as far as showing the advert within
    // that call.
    ASSERT_TRUE(ads->IsShowing());
    // Past the 15 s of the video but before it closes itself, so only the missing press holds the
    // answer back.
    run.Run(15.2);
    EXPECT_FALSE(answer) << "waits for the close button";
    ads->overlay()->OnClickClose();
    run.Run(0.1);
    // Compared as an optional, so that no answer at all is told apart from an answer of no.
    EXPECT_EQ(answer, std::optional<bool>(true));
    EXPECT_FLOAT_EQ(Interaction::Instance().GetTimer("AutoRewarded"), 10.0f);
}

TEST(HouseVideoAdsWiringTest, OnlyAScriptWithAdLinesAsksForTheScriptedService) {
    ScratchFolder folder;
    struct Case {
        const char* text;
        bool queues;
    };
    // The second text has a line that is not JSON, which must not stop the reading, and one with
    // "ad" as a key and "do" as its value, so finding both words is not enough.
    const Case cases[] = {
        {"{\"t\": 1, \"do\": \"tap\", \"at\": [1, 2]}\n{\"do\": \"ad\", \"result\": \"skipped\"}\n", true},
        {"{\"do\": \"quit\"}\nnot json\n{\"ad\": \"do\"}\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case overwrites the file, and the temporary stream closes it before it is read.
        std::ofstream(folder.Path() / "script.jsonl") << c.text;
        EXPECT_EQ(ScriptQueuesAdverts(folder.Path() / "script.jsonl"), c.queues);
    }
    // A missing file and an empty path both count as a script without adverts.
    EXPECT_FALSE(ScriptQueuesAdverts(folder.Path() / "missing.jsonl"));
    EXPECT_FALSE(ScriptQueuesAdverts({}));
}

}  // namespace
}  // namespace vx
