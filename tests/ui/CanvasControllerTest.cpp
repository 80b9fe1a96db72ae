/*
 * Drives the menus through a scripted MenuRun: a test starts a level, presses buttons or calls
 * handlers by name, lets frames or seconds pass, then compares the active menus, the loaded scene,
 * the saved level and the recorded events or log lines. A level has to be started before the
 * canvas is used. Menu switches are mostly checked straight after the press, while a scene change
 * is checked after further frames, because the load does not happen inside the press.
 */
#include "ui/CanvasController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/BootHooks.h"
#include "core/SaveData.h"
#include "engine/Log.h"
#include "ui/MenuMessage.h"
#include "ui/MenuRun.h"

namespace vx {
namespace {

using test_support::MenuRun;
using ::testing::Contains;
using ::testing::ElementsAre;
using Json = nlohmann::json;

// Reads the object's own flag and not its parents', so a child of a hidden object can still count
// as visible. The badge checks below rely on this: they run while the skip button that holds the
// badges is hidden.
bool Visible(MenuRun& run, const std::string& path) {
    return run.Ui(path).activeSelf();
}

// Presses play and lets the in-game menu start (a menu starts in the frame after it is first shown).
void Play(MenuRun& run) {
    // A failed ASSERT returns from this helper only; the calling test goes on, without the frame
    // below.
    ASSERT_TRUE(run.PressButton("OnClickPlay"));
    run.Frames(1);
}

// The start is capped at the list's size, so a list shorter than expected gives an empty result
// instead of an iterator past the end: of 5 entries, 3 gives the last two and 7 gives none.
std::vector<std::string> From(const std::vector<std::string>& all, size_t first) {
    return {all.begin() + static_cast<long>(std::min(first, all.size())), all.end()};
}

TEST(CanvasControllerTest, MenusFollowTheLevelRunFromMainToPlayToComplete) {
    MenuRun run;
    run.Start(1);
    SaveData::SetLevel(1);
    EXPECT_TRUE(Visible(run, "Main"));
    for (const char* hidden : {"InGame", "Complete", "GameOver", "Message", "Dev", "DevButton"})
        EXPECT_FALSE(Visible(run, hidden)) << hidden;
    EXPECT_EQ(run.Label("Hud/TitlePill/LevelTitle"), "LEVEL 1");
    EXPECT_EQ(run.Label("Complete/Card/Face/Title"), "LEVEL 1 \n COMPLETED");
    EXPECT_FALSE(run.canvas().m_isLastLevel);

    ASSERT_TRUE(run.PressButton("OnClickPlay"));
    EXPECT_FALSE(Visible(run, "Main"));
    EXPECT_TRUE(Visible(run, "InGame"));
    EXPECT_FALSE(run.manager().IsWaiting());

    run.manager().AddCoin();
    run.manager().SetLevelCompleted();
    // No frame passes after the completion, so the menus must already have changed when
    // SetLevelCompleted returns.
    EXPECT_FALSE(Visible(run, "InGame"));
    EXPECT_TRUE(Visible(run, "Complete"));
    EXPECT_FALSE(run.canvas().IsInvoking("UpdateGroundState")) << "the tick ends at completion";
}

TEST(CanvasControllerTest, NextLevelChecksForAnAdvertThenSendsTheEventThenLoadsTheLevel) {
    MenuRun run;
    run.Start(1);
    run.PressButton("OnClickPlay");
    run.manager().SetLevelCompleted();
    run.Frames(1);
    // Taken after the completion, so that events from play and completion stay out of the exact,
    // ordered comparison below.
    const size_t before = run.happenings.size();
    ASSERT_TRUE(run.PressButton("ButtonX1"));
    EXPECT_THAT(From(run.happenings, before), ElementsAre("interstitial 2", "event on_click_level_next"));
    EXPECT_EQ(run.app().activeSceneIndex(), 1) << "the load waits for the end of the frame";
    run.Frames(2);
    EXPECT_EQ(run.app().activeSceneIndex(), 2);
    EXPECT_EQ(run.Label("Hud/TitlePill/LevelTitle"), "LEVEL 2");
}

TEST(CanvasControllerTest, NextAndSkipOnTheLastLevelResetAtOnceAndLevelOneSaysEveryLevelIsDone) {
    for (const char* handler : {"OnClickNextLevel", "OnClickSkipLevel"}) {
        SCOPED_TRACE(handler);
        MenuRun run(3);
        run.Start(1);
        SaveData::SetLevel(3);
        run.Start(3);
        EXPECT_TRUE(run.canvas().m_isLastLevel);
        // Calls the handler without going through a button, so both handlers can be tried right at
        // the start of level 3, with the level neither played nor completed.
        MenuRun::Press(run.canvas(), handler);
        EXPECT_EQ(SaveData::Level(), 1) << "the saved level is 1 before anything else happens";
        EXPECT_THAT(run.happenings, Contains("event on_click_reset_progress"));
        run.Frames(2);
        ASSERT_EQ(run.app().activeSceneIndex(), 1);
        // Stricter than Visible: the parents must be active too, so the player would really see
        // the message.
        EXPECT_TRUE(run.Ui("Message").activeInHierarchy()) << "the message shows over level 1";
        EXPECT_FALSE(Visible(run, "Main"));
        EXPECT_EQ(run.Label("Message/Card/Face/Body"), CanvasController::c_allLevelsDone);
        EXPECT_EQ(run.Label("Message/Card/Face/Hunt/Next"), CanvasController::c_starHunt);
        EXPECT_EQ(run.Label("Message/Card/Face/Hunt/Stars/Amount"), "STARS 0 / 9");
        EXPECT_EQ(run.Label("Message/Card/Face/Ok/Face/Label"), CanvasController::c_backToLevelOne);
        EXPECT_EQ(run.ads->Queued(), 0u);
        EXPECT_FALSE(run.ads->IsShowing()) << "no advert on the last level";

        ASSERT_TRUE(run.PressButton("OnClickMessageOk"));
        // Gives a load that OK might have asked for the time to happen before the scene index is
        // checked.
        run.Frames(2);
        EXPECT_EQ(run.app().activeSceneIndex(), 1) << "already on level 1";
        EXPECT_FALSE(Visible(run, "Message"));
        EXPECT_TRUE(Visible(run, "Main"));
        EXPECT_EQ(SaveData::Level(), 1);
    }
}

TEST(CanvasControllerTest, SkipIsFreeWithoutAdvertsAndOtherwiseNeedsAFullyWatchedVideo) {
    struct Case {
        const char* name;
        bool useAds;
        std::optional<ScriptedVideoAds::Outcome> outcome;
        // Expected both as the saved level and as the running scene.
        int levelAfter;
        std::vector<std::string> logged;
    };
    using Outcome = ScriptedVideoAds::Outcome;
    // Watched: the first tap logs CLICK, the second is ignored, and the end of the video logs Skip
    // and leads to level 2. Not ready: no video runs after the first tap, so the second logs CLICK
    // again and the level stays 1.
    const Case cases[] = {
        {"free skip", false, std::nullopt, 2, {}},
        {"video watched", true, Outcome::Finished, 2, {"CLICK", "Skip"}},
        {"video skipped", true, Outcome::Skipped, 1, {"CLICK"}},
        {"video not ready", true, Outcome::NotReady, 1, {"CLICK", "CLICK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run(3, Json{{"is_use_ads", c.useAds}});
        run.Start(1);
        // Two outcomes, for the two taps below: the second tap is ignored while a video runs,
        // and is a new request after a video that could not start.
        if (c.outcome) {
            run.ads->Queue(*c.outcome);
            run.ads->Queue(*c.outcome);
        }
        Play(run);
        // Starts after Play, so nothing logged while the level was being opened can count as a
        // tap.
        LogCapture::StartRecording();
        MenuRun::Press(run.canvas(), "OnClickSkipLevel");
        if (c.useAds) MenuRun::Press(run.canvas(), "OnClickSkipLevel");  // a second tap while the video runs
        // Long enough for the scripted video to end and the next level to load.
        run.Seconds(1.5);
        std::vector<std::string> logged;
        for (const std::string& line : LogCapture::Recorded())
            if (line == "CLICK" || line == "Skip") logged.push_back(line);
        LogCapture::StopRecording();
        EXPECT_EQ(logged, c.logged);
        // The run has three levels, so a skip counted twice would show up as 3 instead of 2.
        EXPECT_EQ(SaveData::Level(), c.levelAfter) << "skipped at most once";
        EXPECT_EQ(run.app().activeSceneIndex(), c.levelAfter);
        if (c.levelAfter == 1) {
            EXPECT_FALSE(run.manager().IsWaiting()) << "the level goes on";
        }
    }
}

TEST(CanvasControllerTest, SkipButtonAppearsAfterEnoughPlayOrOnARestartWithTheBadgeOfItsPrice) {
    for (bool useAds : {true, false}) {
        SCOPED_TRACE(useAds ? "adverts in use" : "no adverts");
        MenuRun run(3, Json{{"is_use_ads", useAds}});
        run.Start(1);
        Play(run);
        EXPECT_FALSE(Visible(run, "InGame/Skip")) << "not on a first attempt";
        EXPECT_FALSE(Visible(run, "InGame/InAir"));
        EXPECT_FALSE(Visible(run, "InGame/Grounded"));
        EXPECT_EQ(Visible(run, "InGame/Skip/Face/AdsBadge"), useAds);
        EXPECT_EQ(Visible(run, "InGame/Skip/Face/FreeBadge"), !useAds);

        for (int i = 0; i < 30; ++i)
            run.manager().Jump(1);
        // Jumps alone do not show the button; a repeating tick does. Waiting past a tick makes
        // sure that 30 jumps were looked at and found too few, so the limit is strictly above 30.
        run.Seconds(1.1);
        EXPECT_FALSE(Visible(run, "InGame/Skip")) << "30 jumps are not enough";
        run.manager().Jump(1);
        run.Seconds(1.0);
        EXPECT_TRUE(Visible(run, "InGame/Skip")) << "the 31st jump shows it by the next tick";

        ASSERT_TRUE(run.PressButton("OnClickRestart"));
        run.Frames(2);
        Play(run);
        // No jump is made after the restart, so the button cannot come from the jump count here.
        EXPECT_TRUE(Visible(run, "InGame/Skip")) << "a restarted level offers the skip at once";
    }
}

TEST(CanvasControllerTest, PlayTimeAboveSixtyWholeSecondsShowsTheSkipButton) {
    MenuRun run;
    run.Start(1);
    Play(run);
    // Cut to whole seconds this is 60, which is not above 60; 61.0 below is the first value that
    // passes. The tick is called by hand so that no running time is added to the value set here.
    run.manager().m_levelTime = 60.9f;
    MenuRun::Press(run.canvas(), "UpdateGroundState");
    EXPECT_FALSE(Visible(run, "InGame/Skip"));
    run.manager().m_levelTime = 61.0f;
    MenuRun::Press(run.canvas(), "UpdateGroundState");
    EXPECT_TRUE(Visible(run, "InGame/Skip"));
}

TEST(CanvasControllerTest, ShowingAMenuHidesTheOthersButLeavesTheInGameMenu) {
    MenuRun run;
    run.Start(1);
    run.PressButton("OnClickPlay");
    MenuRun::Press(*run.canvas().m_menuMessage, "Show", true);
    EXPECT_TRUE(Visible(run, "Message"));
    EXPECT_TRUE(Visible(run, "InGame"));
    ASSERT_TRUE(run.PressButton("OnClickMessageOk")) << "the message's OK button";
    EXPECT_FALSE(Visible(run, "Message"));
    EXPECT_TRUE(Visible(run, "InGame"));
}

TEST(CanvasControllerTest, TheShopButtonOpensTheShopInPlaceOfTheMainMenu) {
    MenuRun run;
    run.Start(1);
    ASSERT_TRUE(run.canvas().m_menuShop);
    ASSERT_TRUE(run.PressButton("Show")) << "the main menu's shop button";
    EXPECT_TRUE(Visible(run, "Shop"));
    EXPECT_FALSE(Visible(run, "Main"));
    EXPECT_FALSE(Visible(run, "InGame"));

    // Back from the shop: the main menu again.
    run.Frames(1);
    // Found by its path, so it is surely the shop's own button that is pressed.
    Button* back = run.Ui("Shop/Close").GetComponent<Button>();
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->Press());
    EXPECT_FALSE(Visible(run, "Shop"));
    EXPECT_TRUE(Visible(run, "Main"));
}

TEST(CanvasControllerTest, DeveloperMenuButtonIsOfferedOnlyByTheStartUpParameters) {
    for (bool offered : {false, true}) {
        // The last argument offers the developer menu; a run that leaves it out has no such
        // button, as the first test expects.
        MenuRun run(3, Json::object(), offered);
        run.Start(1);
        EXPECT_EQ(Visible(run, "DevButton"), offered);
    }
}

TEST(CanvasControllerTest, AutomaticPlayPressesPlayAndNext) {
    MenuRun run;
    run.Start(1);
    // The hook is given neither run nor canvas, so a level must already be started for it to act
    // on.
    AutoPlayHooks::pressPlay();
    EXPECT_TRUE(Visible(run, "InGame"));
    run.manager().SetLevelCompleted();
    AutoPlayHooks::pressNext();
    run.Frames(1);
    EXPECT_EQ(run.app().activeSceneIndex(), 2);
}

}  // namespace
}  // namespace vx
