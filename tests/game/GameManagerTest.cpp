#include "game/GameManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/CanvasGroup.h"
#include "game/LevelFlowRun.h"
#include "game/LevelTutorController.h"
#include "game/StartChar.h"

namespace vx {
namespace {

using test_support::Json;
using test_support::LevelFlowRun;
using test_support::StandInCalls;
using ::testing::ElementsAre;

// The run appends these two objects after its base objects. The tutor's m_text is a path, so the
// child must stay named Hint under Tutor for it to resolve.
Json RivalAndTutor() {
    return Json::array(
        {{{"name", "Rival"}, {"components", {{{"type", "StandInRival"}}}}},
         {{"name", "Tutor"},
          {"components",
           {{{"type", "LevelTutorController"}, {"m_text", "Tutor/Hint"}, {"m_fadeAtFinish", true}}}},
          {"children", {{{"name", "Hint"}}}}}});
}

TEST(GameManagerTest, WaitsPlaysAndCompletesOnceWithTimeRunningOnlyInPlay) {
    LevelFlowRun run(2, [](int) { return RivalAndTutor(); });
    run.Start(1);
    GameManager& gm = run.manager();
    EXPECT_TRUE(gm.IsWaiting());
    EXPECT_FALSE(gm.IsLevelCompleted());
    GameObject* hint = &run.app().world().Find("Tutor")->transform().Find("Hint")->gameObject();
    EXPECT_FALSE(hint->activeSelf()) << "the hint starts hidden";
    // With the frame that Start runs this makes 51 frames, or 1.02 s, so a clock that wrongly ran
    // while waiting would read 1 here.
    run.Frames(50);
    EXPECT_EQ(gm.GetLevelTime(), 0) << "no play time before Play";
    EXPECT_THAT(run.analytics->Names(), ElementsAre("level_load"));

    gm.Play();
    EXPECT_FALSE(gm.IsWaiting());
    // Start empties the call list before the scene loads, and ElementsAre fixes the order too:
    // player before rival. The bools print as digits, so 0,1 means isFreeze false and isPlay true.
    EXPECT_THAT(StandInCalls(), ElementsAre("player.SetRagdollParam(0,1)", "rival.SetRagdollParam(0,1)"));
    EXPECT_FALSE(StartChar::Instance()->m_bones->gameObject().activeSelf());
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_THAT(run.analytics->Names(), ElementsAre("level_load", "level_start"));

    run.Frames(110);  // 2.2 s
    EXPECT_EQ(gm.GetLevelTime(), 2);
    gm.Jump(-1);
    gm.Jump(1);
    EXPECT_EQ(gm.GetJumps(), 2);
    EXPECT_EQ(StandInCalls().back(), "camera.SetMovedWay(1)");
    gm.AddCoin();

    gm.SetLevelCompleted();
    // The repeated call must change nothing; otherwise the saved level would move again and the
    // event and the canvas call would be doubled.
    gm.SetLevelCompleted();
    EXPECT_TRUE(gm.IsLevelCompleted());
    EXPECT_TRUE(gm.IsWaiting());
    EXPECT_EQ(SaveData::Level(), 2) << "raised once";
    EXPECT_EQ(gm.GetLevelNum(), 2);
    EXPECT_EQ(run.analytics->Named("level_completed").size(), 1u);
    // The event names the level just finished, 1, although the saved level already stands at 2.
    EXPECT_EQ(run.analytics->Named("level_completed")[0]["level_number"], AnalyticsValue(1));
    EXPECT_EQ(std::count(StandInCalls().begin(), StandInCalls().end(), "canvas.OnLevelCompleted"), 1);

    EXPECT_TRUE(hint->activeSelf()) << "the hint stays through play and fades only from the finish";
    // The raw float is kept because GetLevelTime drops fractions, and a small gain after the
    // finish could hide within the same whole second.
    const float timeAtFinish = gm.m_levelTime;
    // After 5 frames (0.1 s) the fade must be part way; after 60 in all (1.2 s) the hint must be
    // inactive.
    run.Frames(5);
    const CanvasGroup* fade = hint->GetComponent<CanvasGroup>();
    ASSERT_NE(fade, nullptr);
    EXPECT_GT(fade->alpha(), 0.0f);
    EXPECT_LT(fade->alpha(), 1.0f) << "fading out over the celebration";
    run.Frames(55);
    EXPECT_FALSE(hint->activeSelf()) << "gone before the level-complete card comes in";
    EXPECT_EQ(gm.m_levelTime, timeAtFinish) << "no play time after completion";
    EXPECT_EQ(gm.GetCoins(), 1);
}

TEST(GameManagerTest, AHintSetToFadeAfterJumpsSaysItsLineUntilThenAndFadesDuringPlay) {
    LevelFlowRun run(2, [](int) {
        return Json::array(
            {{{"name", "Tutor"},
              {"components",
               {{{"type", "LevelTutorController"}, {"m_text", "Tutor/Hint"}, {"m_fadeAfterJumps", 2}}}},
              {"children", {{{"name", "Hint"}}}}}});
    });
    run.Start(1);
    GameManager& gm = run.manager();
    GameObject* hint = &run.app().world().Find("Tutor")->transform().Find("Hint")->gameObject();
    gm.Play();
    run.Frames(50);
    gm.Jump(-1);
    run.Frames(50);
    EXPECT_TRUE(hint->activeSelf()) << "up through the first jump";
    gm.Jump(-1);
    // The second jump reaches m_fadeAfterJumps, while the full second after the first one showed
    // that a single jump does not start the fade.
    run.Frames(5);
    ASSERT_NE(hint->GetComponent<CanvasGroup>(), nullptr);
    EXPECT_LT(hint->GetComponent<CanvasGroup>()->alpha(), 1.0f) << "fading after the second";
    run.Frames(55);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_FALSE(gm.IsLevelCompleted()) << "during play, not at the finish";
}

TEST(GameManagerTest, TheTraceSnapshotsTheLevelRun) {
    LevelFlowRun run;
    run.Start(1);
    run.Frames(30);
    run.manager().Play();
    run.manager().Jump(1);
    run.Frames(30);
    // The trace is closed before its file is read back, so the reader gets a finished file.
    run.app().trace().Close();
    auto snapshots = run.TraceLines("snapshot");
    // The run lasts 61 frames, about 1.2 s, with Play near the middle, so the first snapshot falls
    // in waiting and the last in play with the jump counted.
    ASSERT_GE(snapshots.size(), 2u);
    EXPECT_EQ(snapshots.front()["state"], "waiting");
    EXPECT_EQ(snapshots.back()["state"], "playing");
    EXPECT_EQ(snapshots.back()["level"], 1);
    EXPECT_EQ(snapshots.back()["jumps"], 1);
    EXPECT_TRUE(snapshots.back()["pelvis"].is_array());
    EXPECT_TRUE(snapshots.back()["camera"].is_array());
}

TEST(GameManagerTest, PlayTimeIsTruncatedToWholeSeconds) {
    LevelFlowRun run;
    run.Start(1);
    run.manager().m_levelTime = 59.99f;
    EXPECT_EQ(run.manager().GetLevelTime(), 59);
}

TEST(GameManagerTest, TwoRestartsFlagTheThirdRunAndCompletionClearsTheCount) {
    LevelFlowRun run;
    run.Start(1);
    EXPECT_EQ(run.analytics->Named("level_load")[0]["is_level_restart"], AnalyticsValue(false));
    for (int i = 0; i < 2; ++i) {
        // The manager is fetched anew on each use because Restart leads to a new scene; a
        // reference kept from the last pass would belong to the old one.
        run.manager().Play();
        run.manager().Restart();
        run.Frames(1);  // the scene reloads at the end of the frame
        run.Frames(1);
    }
    GameManager& gm = run.manager();
    // This manager belongs to the twice reloaded scene and still reports 2, so the count outlives
    // the scene that raised it.
    EXPECT_EQ(gm.GetLevelRestarts(), 2);
    EXPECT_EQ(run.analytics->Named("level_restart").size(), 2u);
    EXPECT_THAT(run.interstitials, ElementsAre(1, 1));
    gm.Play();
    auto loads = run.analytics->Named("level_load");
    auto starts = run.analytics->Named("level_start");
    // One load from Start and one from each restart make three, so index 2 is the run after the
    // second restart.
    ASSERT_EQ(loads.size(), 3u);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(loads[2]["is_level_restart"], AnalyticsValue(true));
    EXPECT_EQ(starts[2]["is_level_restart"], AnalyticsValue(true));
    EXPECT_EQ(starts[0]["is_level_restart"], AnalyticsValue(false));
    EXPECT_EQ(SaveData::Level(), 1) << "a restart replays the level";

    gm.SetLevelCompleted();
    EXPECT_EQ(gm.GetLevelRestarts(), 0);
    EXPECT_FALSE(*GameManager::m_isLevelRestartded);
    gm.NextLevel(false);
    run.Frames(2);
    EXPECT_EQ(run.app().activeSceneIndex(), 2);
    EXPECT_EQ(run.analytics->Named("level_load").back()["is_level_restart"], AnalyticsValue(false));
}

TEST(GameManagerTest, SkipRuleNeedsMoreThan30JumpsOrMoreThan60SecondsAndALaterLevel) {
    struct Case {
        int jumps;
        float seconds;
        int savedLevel;
        bool canSkip;
    };
    LevelFlowRun run(3);  // scenes 0..3
    run.Start(1);
    GameManager& gm = run.manager();
    // The first case shows that whole seconds are compared: 60.9 s counts as 60, which is not more
    // than 60, and 30 jumps are not more than 30. Either limit alone is enough, as 31 jumps or 61
    // s show. With scenes 0..3, saved level 3 can still be skipped but 4 has no scene, so it
    // refuses even with both limits passed.
    for (Case c : {Case{30, 60.9f, 1, false}, Case{31, 0, 1, true}, Case{0, 61.0f, 1, true},
                   Case{31, 61.0f, 3, true}, Case{31, 61.0f, 4, false}, Case{0, 0, 1, false}}) {
        SCOPED_TRACE(testing::Message()
                     << c.jumps << " jumps, " << c.seconds << " s, level " << c.savedLevel);
        // One manager serves all the cases, so each case sets all three inputs and nothing carries
        // over from the one before.
        gm.m_jumps = c.jumps;
        gm.m_levelTime = c.seconds;
        SaveData::SetLevel(c.savedLevel);
        EXPECT_EQ(gm.IsCanLevelSkip(), c.canSkip);
    }
}

TEST(GameManagerTest, NextLevelAfterCompletingLevel4ChecksTheAdvertFor5AndLoadsScene5) {
    LevelFlowRun run(5);
    run.Start(4);
    // Start enters scene 4 by its index, so the saved level has to be set separately; completion
    // then raises it from 4 to 5. It must follow Start, which installs the saved-data store.
    SaveData::SetLevel(4);
    GameManager& gm = run.manager();
    gm.Play();
    for (int i = 0; i < 12; ++i)
        gm.Jump(1);
    // No frame runs between this and the completion, so the time stays at 59.9 and is reported as
    // 59.
    gm.m_levelTime = 59.9f;
    gm.SetLevelCompleted();
    gm.NextLevel(false);
    EXPECT_THAT(run.interstitials, ElementsAre(5));
    auto next = run.analytics->Named("on_click_level_next");
    ASSERT_EQ(next.size(), 1u);
    // The click event still carries the finished level, 4, while the interstitial check above was
    // given the next one, 5.
    EXPECT_EQ(next[0]["level_number"], AnalyticsValue(4));
    EXPECT_EQ(next[0]["time"], AnalyticsValue(59)) << "the run's own time and jumps, passed to the event";
    EXPECT_EQ(next[0]["jumps"], AnalyticsValue(12));
    auto done = run.analytics->Named("level_completed");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]["is_level_skip"], AnalyticsValue(false));
    EXPECT_EQ(done[0]["time_to_win"], AnalyticsValue(59));
    EXPECT_EQ(done[0]["jumps"], AnalyticsValue(12));
    EXPECT_EQ(done[0]["level_number"], AnalyticsValue(4));
    EXPECT_EQ(done[0]["level_name"], AnalyticsValue("Level4"));
    run.Frames(1);
    EXPECT_EQ(run.app().activeSceneIndex(), 5);
}

TEST(GameManagerTest, SkippingLevel4ReportsLevel4AndMovesOnToScene5) {
    LevelFlowRun run(5);
    run.Start(4);
    SaveData::SetLevel(4);
    run.manager().Play();
    run.manager().Jump(1);
    // 61.5 s counts as 61, which is over the skip limit of 60, so the single jump does not matter.
    run.manager().m_levelTime = 61.5f;
    run.manager().SkipLevel();
    EXPECT_THAT(run.analytics->Names(), ElementsAre("level_load", "level_start", "level_completed",
                                                    "level_skip", "on_click_level_next"));
    for (const auto& e : run.analytics->events)
        if (e.name != "level_load" && e.name != "level_start") {
            SCOPED_TRACE(e.name);
            EXPECT_EQ(e["level_number"], AnalyticsValue(4));
            // The completion event calls its time time_to_win and the other two call it time; each
            // must hold the same 61.
            EXPECT_EQ(e[e.name == "level_completed" ? "time_to_win" : "time"], AnalyticsValue(61));
            EXPECT_EQ(e["jumps"], AnalyticsValue(1));
        }
    EXPECT_EQ(run.analytics->Named("level_completed")[0]["is_level_skip"], AnalyticsValue(true));
    EXPECT_EQ(SaveData::Level(), 5);
    EXPECT_THAT(run.interstitials, ElementsAre(5));
    run.Frames(1);
    EXPECT_EQ(run.app().activeSceneIndex(), 5);
}

TEST(GameManagerTest, ResetGoesBackToLevel1AndKeepsCoinsAndSkins) {
    LevelFlowRun run(3);
    run.Start(3);
    SaveData::SetLevel(3);
    SaveData::SetCoins(40);
    SaveData::SetSkin(2);
    SaveData::SetShopMask("111");
    run.manager().RESET();
    auto reset = run.analytics->Named("on_click_reset_progress");
    ASSERT_EQ(reset.size(), 1u);
    // The event reports the level the player was on, 3, although the saved level is 1 by the time
    // it is checked.
    EXPECT_EQ(reset[0]["level_number"], AnalyticsValue(3));
    EXPECT_EQ(SaveData::Level(), 1);
    run.Frames(1);
    EXPECT_EQ(run.app().activeSceneIndex(), 1);
    EXPECT_EQ(SaveData::Coins(), 40);
    EXPECT_EQ(SaveData::Skin(), 2);
    EXPECT_EQ(SaveData::ShopMask(), "111");
}

TEST(GameManagerTest, ALevelWithoutHintOrRivalPlaysAfterOneThatHadThem) {
    LevelFlowRun run(2, [](int level) { return level == 1 ? RivalAndTutor() : Json::array(); });
    run.Start(1);
    ASSERT_TRUE(LevelTutorController::Instance);
    run.manager().LoadLevel();  // saved level 1 -> reload; then go to 2
    SaveData::SetLevel(2);
    // No frame has run since the first LoadLevel, so both requests fall before the same frame and
    // the later one, for level 2, decides the scene.
    run.manager().LoadLevel();
    run.Frames(2);
    EXPECT_EQ(run.app().activeSceneIndex(), 2);
    EXPECT_FALSE(LevelTutorController::Instance);
    EXPECT_FALSE(AiControllerApi::Instance);
    // Emptying the list leaves only what Play does in level 2, where the missing rival must simply
    // be passed over.
    StandInCalls().clear();
    run.manager().Play();
    EXPECT_THAT(StandInCalls(), ElementsAre("player.SetRagdollParam(0,1)"));
    EXPECT_FALSE(run.manager().IsWaiting());
}

}  // namespace
}  // namespace vx
