/*
 * Checks when adverts are shown and how their results come back, using a scripted service whose
 * outcomes are queued in advance. Automatic adverts depend on a countdown timer, the player's
 * level and a remote switch; rewarded videos run as a routine on a component and answer through a
 * callback. Both share one result slot, read with showResult(): 0 while a video is showing, 1
 * after one watched to the end, and -1 when it was not ready or no result came. The service must
 * be installed before InitAds, which starts it and arms the timer. PassWallTime runs the timer
 * down, while Run plays frames, in which results arrive.
 */
#include "services/AdsNetwork.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Interaction.h"
#include "engine/Engine.h"
#include "engine/HeadlessScript.h"
#include "platform/ScratchFolder.h"
#include "services/ScriptedVideoAds.h"
#include "services/ServicesTestApp.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

using test_support::ScratchFolder;
using test_support::ServicesTestApp;
using Outcome = ScriptedVideoAds::Outcome;

// An empty component whose only use is to own the routine, so that a test can destroy the owner.
struct AdHost : Component {};

// A run with the scripted advert service, booted as the boot scene does it.
class AdsNetworkTest : public testing::Test {
protected:
    // The remote values go in with the app, because InitAds takes the timer's first interval from
    // them. Recording begins before InitAds, so later messages are caught.
    void Boot(nlohmann::json remote = nlohmann::json::object()) {
        m_run.emplace(m_folder, std::move(remote));
        m_ads = InstallScriptedAds(m_run->app());
        LogCapture::StartRecording();
        AdsNetwork::InitAds();
    }
    // One test also calls this by hand, so it must tolerate a second call; resetting an empty
    // m_run does nothing.
    void TearDown() override {
        LogCapture::StopRecording();
        m_run.reset();
    }
    static float Timer() { return Interaction::Instance().GetTimer("AutoRewarded"); }

    /// Starts a rewarded video on a fresh component; the callback's answer lands in m_answer.
    AdHost* AskForRewardedVideo() {
        auto* host = m_run->app().world().CreateObject("Host")->AddComponent<AdHost>();
        // The routine's first step runs inside StartRoutine: tests read the result slot, or even
        // the answer, directly after this call without playing a frame.
        host->StartRoutine(AdsNetwork::ShowVideoAds(ShowType::Rewarded, [this](bool watched) {
            m_answer = watched;
            m_answerFrame = Time::frameCount();
        }));
        return host;
    }
    // Turns the run's advert trace into short texts such as "video shown", in the order they were
    // written.
    std::vector<std::string> AdTrace() const {
        std::vector<std::string> out;
        for (const auto& line : m_run->TraceLines("ad"))
            out.push_back(line["placement"].get<std::string>() + " " + line["result"].get<std::string>());
        return out;
    }

    ScratchFolder m_folder;
    std::optional<ServicesTestApp> m_run;
    ScriptedVideoAds* m_ads = nullptr;
    // Empty until the callback runs, which keeps "no answer yet" apart from the answer false.
    std::optional<bool> m_answer;
    long long m_answerFrame = -1;
};

// Follows the timer across its limit: 120 s at boot, 1 left after 119, then 0, then -1. Only a
// value below zero lets an advert through.
TEST_F(AdsNetworkTest, AutomaticAdvertsWaitForTheBootIntervalAndLevelThreeThenRepeat) {
    Boot();
    EXPECT_TRUE(m_ads->IsInitialized());
    EXPECT_EQ(m_ads->gameId(), "3461257");
    EXPECT_FLOAT_EQ(Timer(), 120.0f);

    m_run->PassWallTime(119);
    AdsNetwork::AutoShowInterstatialAds(3);
    EXPECT_FALSE(m_ads->IsShowing()) << "still inside the boot interval";
    m_run->PassWallTime(1);
    ASSERT_FLOAT_EQ(Timer(), 0.0f);
    AdsNetwork::AutoShowInterstatialAds(3);
    EXPECT_FALSE(m_ads->IsShowing()) << "a timer that reads exactly 0 has not run out";

    m_run->PassWallTime(1);
    AdsNetwork::AutoShowInterstatialAds(2);
    EXPECT_FALSE(m_ads->IsShowing()) << "level 2 is below the first level with adverts";
    EXPECT_FLOAT_EQ(Timer(), -1.0f) << "a level below the start leaves the timer as it was";

    AdsNetwork::AutoShowInterstatialAds(3);
    EXPECT_TRUE(m_ads->IsShowing());
    EXPECT_FLOAT_EQ(Timer(), 60.0f) << "re-armed to the repeat interval before showing";

    m_run->Run(1.1);  // the advert's result arrives
    EXPECT_EQ(AdsNetwork::showResult(), 1);
    // Exactly 10 is expected although frames ran on for about 0.1 s after the result, since Run
    // does not count the timer down.
    EXPECT_FLOAT_EQ(Timer(), 10.0f) << "a video watched to the end allows the next one 10 s later";
    EXPECT_EQ(AdTrace(), (std::vector<std::string>{"video shown", "video finished"}));
}

TEST_F(AdsNetworkTest, AnAdvertThatIsNotReadyStillStartsANewInterval) {
    Boot();
    m_ads->Queue(Outcome::NotReady);
    m_run->PassWallTime(121);
    AdsNetwork::AutoShowInterstatialAds(5);

    EXPECT_FALSE(m_ads->IsShowing());
    EXPECT_EQ(AdsNetwork::showResult(), -1);
    // The timer stood at -1 and is re-armed although nothing was shown, so a missing advert is not
    // asked for again at every call.
    EXPECT_FLOAT_EQ(Timer(), 60.0f);
    EXPECT_EQ(LogCapture::Recorded(), std::vector<std::string>{"Ads not ready for placement 'video'"});
    EXPECT_EQ(AdTrace(), std::vector<std::string>{"video not_ready"});
}

TEST_F(AdsNetworkTest, WithAdvertsSwitchedOffRemotelyOnlyRewardedVideosAreShown) {
    Boot({{"is_use_ads", false}});
    // After 500 s the timer has long run out, and level 10 is above the first level with adverts,
    // so only the remote switch can hold the advert back.
    m_run->PassWallTime(500);
    AdsNetwork::AutoShowInterstatialAds(10);
    EXPECT_FALSE(m_ads->IsShowing());

    AskForRewardedVideo();
    m_run->Run(1.1);
    EXPECT_EQ(m_answer, true);
}

TEST_F(AdsNetworkTest, TheRemoteIntervalServesBothTheBootAndTheRepeat) {
    // One remote value replaces both defaults, 120 s at boot and 60 s for the repeat. The level
    // value lowers the first level with adverts from 3 to 1.
    Boot({{"auto_ads_time_sec", 200}, {"auto_ads_level", 1}});
    EXPECT_FLOAT_EQ(Timer(), 200.0f);
    m_run->PassWallTime(201);
    AdsNetwork::AutoShowInterstatialAds(1);
    EXPECT_TRUE(m_ads->IsShowing());
    EXPECT_FLOAT_EQ(Timer(), 200.0f);
}

TEST_F(AdsNetworkTest, ARewardedVideoAnswersWhetherItWasWatchedToTheEnd) {
    struct Case {
        Outcome outcome;
        bool watched;
    };
    for (Case c :
         {Case{Outcome::Finished, true}, Case{Outcome::Skipped, false}, Case{Outcome::Failed, false}}) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        // The fixture lives through the whole loop, so the previous answer has to be cleared or it
        // would count for the next outcome.
        m_answer.reset();
        Boot();
        m_ads->Queue(c.outcome);
        AskForRewardedVideo();
        EXPECT_EQ(AdsNetwork::showResult(), 0);
        // 0.95 s and then 0.1 s more bracket the moment the result is due, at 1 s.
        m_run->Run(0.95);
        EXPECT_FALSE(m_answer.has_value()) << "the result arrives 1 s after the video starts";
        m_run->Run(0.1);
        EXPECT_EQ(m_answer, c.watched);
        // Only a video watched to the end shortens the wait to 10 s. A skipped or failed one
        // leaves the timer at its boot value of 120.
        EXPECT_FLOAT_EQ(Timer(), c.watched ? 10.0f : 120.0f);
        // Ends this run before the next Boot builds another app over the same folder.
        TearDown();
    }
}

TEST_F(AdsNetworkTest, ARewardedPlacementThatIsNotReadyAnswersFalseInTheSameFrame) {
    Boot();
    m_ads->Queue(Outcome::NotReady);
    // No frame is played between this reading and the checks, so the answer must come from the
    // routine's first step.
    const long long frame = Time::frameCount();
    AskForRewardedVideo();

    EXPECT_EQ(m_answer, false);
    EXPECT_EQ(m_answerFrame, frame);
    EXPECT_EQ(LogCapture::Recorded(),
              std::vector<std::string>{"Ads not ready for placement 'rewardedVideo'"});
}

TEST_F(AdsNetworkTest, NothingIsReadyBeforeTheServiceIsStarted) {
    // Repeats the steps of Boot except InitAds, to ask for a video while the service is installed
    // but not started.
    m_run.emplace(m_folder);
    m_ads = InstallScriptedAds(m_run->app());
    LogCapture::StartRecording();
    AskForRewardedVideo();
    EXPECT_EQ(m_answer, false);
    EXPECT_EQ(LogCapture::Recorded(),
              std::vector<std::string>{"Ads not ready for placement 'rewardedVideo'"});

    // The same app is used on purpose: an early refusal must not stop videos from working once the
    // service has started.
    AdsNetwork::InitAds();
    AskForRewardedVideo();
    m_run->Run(1.1);
    EXPECT_EQ(m_answer, true);
}

TEST_F(AdsNetworkTest, AShowingWithoutAResultGivesUpAfterThirtyFiveSecondsOfFrameTime) {
    Boot();
    // With this outcome the service never reports a result, so only the routine's own time limit
    // can end the wait. 34.9 s is just inside it and 35.1 s just past it.
    m_ads->Queue(Outcome::Never);
    AskForRewardedVideo();
    m_run->Run(34.9);
    EXPECT_FALSE(m_answer.has_value());
    m_run->Run(0.2);
    EXPECT_EQ(m_answer, false);
    EXPECT_EQ(AdsNetwork::showResult(), -1);
}

TEST_F(AdsNetworkTest, ARoutineWhoseComponentIsDestroyedNeverCallsBack) {
    Boot();
    AdHost* host = AskForRewardedVideo();
    m_run->Run(0.5);
    // The video is half way through here, so its result arrives after the routine is gone. The
    // slot and the timer are still updated, which shows that neither depends on the routine.
    Destroy(&host->gameObject());
    m_run->Run(2.0);

    EXPECT_FALSE(m_answer.has_value());
    EXPECT_EQ(AdsNetwork::showResult(), 1) << "the late result still lands in the slot";
    EXPECT_FLOAT_EQ(Timer(), 10.0f);
}

TEST_F(AdsNetworkTest, ScriptLinesQueueOutcomesInOrderAndTheRunIsBusyWhileAnAdvertShows) {
    Boot();
    m_run->app().script().Append({{"do", "ad"}, {"result", "skipped"}});
    m_run->app().script().Append({{"do", "ad"}, {"result", "finished"}});
    m_run->Run(0.05);
    // Both lines must have been taken from the script before a video starts, because the answers
    // below rely on the first one queued being used first.
    ASSERT_EQ(m_ads->Queued(), 2u);

    AskForRewardedVideo();
    EXPECT_TRUE(m_run->app().IsBusy());
    m_run->Run(1.1);
    EXPECT_FALSE(m_run->app().IsBusy());
    EXPECT_EQ(m_answer, false);
    AskForRewardedVideo();
    m_run->Run(1.1);
    EXPECT_EQ(m_answer, true);
    EXPECT_EQ(AdTrace(), (std::vector<std::string>{"rewardedVideo shown", "rewardedVideo skipped",
                                                   "rewardedVideo shown", "rewardedVideo finished"}));

    // The expectation is set before the line runs, because the error is logged during Run. An
    // unknown result is not skipped: it fails the whole run.
    test_support::ExpectErrorLog("ad: \"result\" must be one of");
    m_run->app().script().Append({{"do", "ad"}, {"result", "later"}});
    m_run->Run(0.05);
    EXPECT_TRUE(m_run->app().Failed());
}

}  // namespace
}  // namespace vx
