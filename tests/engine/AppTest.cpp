// The loop of one run: deferred scene loads and what survives them, fixed steps and time, and
// the process state that each new run starts from.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/HeadlessScript.h"
#include "engine/TestGame.h"
#include "support/ErrorLogListener.h"

namespace vx::test_support {
namespace {

using Json = nlohmann::json;
using Hooks = std::vector<std::string>;

// Scene numbers are positions in this list, so First is 0 and Second is 1. First pairs a
// persistent object with an ordinary one, so one load shows both fates.
std::vector<TestScene> TwoScenes() {
    return {{"First",
             {{"objects",
               {{{"name", "Keeper"}, {"persistent", true}, {"components", {RecorderJson("keep")}}},
                {{"name", "Old"}, {"components", {RecorderJson("old")}}}}}}},
            {"Second", {{"objects", {{{"name", "New"}, {"components", {RecorderJson("new")}}}}}}}};
}

// Follows one load through two short frames by the hook lines in CallLog. Carried is made
// persistent while it is a child of Old, so without being detached it would go down with its
// parent.
TEST(AppSceneTest, LoadSceneTakesEffectAtTheEndOfTheFrameAndKeepsPersistentObjects) {
    TestGame game(TwoScenes());
    game.Start();
    GameObject* carried = game.world().CreateObject("Carried", game.world().Find("Old"));
    carried->AddComponent<Recorder>("carried");
    carried->DontDestroyOnLoad();
    // Uses up the Start calls of the first scene's components, so that none of them shows up in
    // the exact list checked after the load.
    game.Frame();
    Ref<Recorder> old = game.world().Find("Old")->GetComponent<Recorder>();
    Ref<Recorder> keep = game.world().Find("Keeper")->GetComponent<Recorder>();
    Ref<GameObject> carriedRef = carried;

    CallLog::Clear();
    SceneManager::LoadScene(1);
    EXPECT_TRUE(game.app().IsSceneLoadPending());
    EXPECT_EQ(SceneManager::activeSceneIndex(), 0) << "nothing changes before the end of the frame";
    game.Frame(0.001);  // no physics step in this frame
    // keep and carried get no OnDisable, as they stay alive through the load. The one ctor line is
    // the new recorder's, and its Start is missing here because it waits for the next frame.
    EXPECT_EQ(CallLog::Lines(), Hooks({"keep.Update", "old.Update", "carried.Update", "keep.LateUpdate",
                                       "old.LateUpdate", "carried.LateUpdate", "old.OnDisable",
                                       "old.OnDestroy", "ctor", "new.Awake", "new.OnEnable"}))
        << "the whole frame runs on the old scene; then it goes and the new one is built";
    EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Second");
    EXPECT_FALSE(old) << "a Ref into the unloaded scene reads as absent";
    EXPECT_TRUE(keep);
    ASSERT_TRUE(carriedRef) << "DontDestroyOnLoad on a child makes it a surviving root";
    EXPECT_EQ(carriedRef->parentObject(), nullptr);
    EXPECT_NE(game.world().Find("Keeper"), nullptr);
    EXPECT_EQ(game.world().Find("Old"), nullptr);

    CallLog::Clear();
    game.Frame(0.001);
    EXPECT_EQ(CallLog::Of("new"), (Hooks{"Start", "Update", "LateUpdate"}));
    EXPECT_EQ(CallLog::Of("keep"), (Hooks{"Update", "LateUpdate"})) << "a survivor is not started again";
}

TEST(AppSceneTest, SceneNumberWithoutASceneIsRefusedWithALogLine) {
    test_support::ExpectErrorLog("is not in the scene list (2 scenes); staying in this scene");
    for (int index : {-1, 2, 99}) {
        SCOPED_TRACE(index);
        TestGame game(TwoScenes());
        game.Start();
        // Recording starts after Start, so start-up lines stay out and the whole list can be
        // compared: one refusal, one line.
        LogCapture::StartRecording();
        SceneManager::LoadScene(index);
        game.Frame();
        auto lines = LogCapture::Recorded();
        LogCapture::StopRecording();
        EXPECT_EQ(lines,
                  std::vector<std::string>{"Scene " + std::to_string(index) +
                                           " is not in the scene list (2 scenes); staying in this scene"});
        EXPECT_FALSE(game.app().IsSceneLoadPending());
        EXPECT_EQ(SceneManager::activeSceneIndex(), 0);
        EXPECT_NE(game.world().Find("Old"), nullptr);
    }
}

TEST(AppLoopTest, FixedStepsCatchUpWithGameTime) {
    struct Case {
        const char* name;
        double frameTime;
        float timeScale;
        int frames;
        int totalSteps, minPerFrame, maxPerFrame;
        double gameTime;  // after the frames
    };
    // The step bounds follow from the scaled frame length divided by 0.02. A frame of 1/30 s holds
    // 1.67 steps, so it runs 1 or 2; one of 0.05 s holds 2.5, so 2 or 3. A stalled frame counts as
    // 1/3 s, or 16.67 steps, so 16 or 17, and three of them make the 1.0 s of game time.
    const std::vector<Case> cases = {
        {"60 frames a second", 1.0 / 60, 1, 60, 50, 0, 1, 1.0},
        {"30 frames a second", 1.0 / 30, 1, 30, 50, 1, 2, 1.0},
        {"20 frames a second", 0.05, 1, 20, 50, 2, 3, 1.0},
        {"a stall of a second a frame is capped at a third", 1.0, 1, 3, 50, 16, 17, 1.0},
        {"half speed", 1.0 / 60, 0.5f, 60, 25, 0, 1, 0.5},
        {"paused", 1.0 / 60, 0, 60, 0, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame game;
        game.Start();
        Time::SetTimeScale(c.timeScale);
        int steps = 0;
        std::vector<std::string> wrong;
        auto* probe = game.world().CreateObject("Probe")->AddComponent<Scripted>();
        // Mismatches are gathered as text rather than checked in place, so a loop that is off
        // reports its first bad step and not fifty. Inside step n the clock reads n * 0.02, so the
        // first step reads 0.02, not 0.
        probe->onFixedUpdate = [&](Scripted&) {
            ++steps;
            if (Time::deltaTime() != 0.02f || Time::fixedDeltaTime() != 0.02f || !Time::inFixedStep())
                wrong.push_back("step " + std::to_string(steps) + ": deltaTime " +
                                std::to_string(Time::deltaTime()));
            if (std::abs(Time::time() - steps * 0.02) > 1e-6)
                wrong.push_back("step " + std::to_string(steps) + ": time " + std::to_string(Time::time()));
        };
        int least = 1 << 30, most = 0;
        for (int f = 0; f < c.frames; ++f) {
            int before = steps;
            game.Frame(c.frameTime);
            least = std::min(least, steps - before);
            most = std::max(most, steps - before);
        }
        // The message is streamed only when the check fails, so front() is not reached on an empty
        // list.
        EXPECT_TRUE(wrong.empty()) << wrong.front();
        EXPECT_EQ(steps, c.totalSteps);
        EXPECT_EQ(least, c.minPerFrame);
        EXPECT_EQ(most, c.maxPerFrame);
        EXPECT_NEAR(Time::time(), c.gameTime, 1e-6);
        // Outside the steps deltaTime is the frame's own again, after cap and scale: the stall
        // case reads 1/3, not 1.0, and the half speed case 1/120.
        EXPECT_FLOAT_EQ(Time::deltaTime(),
                        static_cast<float>(std::min(c.frameTime, 1.0 / 3.0) * c.timeScale));
        EXPECT_NEAR(Time::unscaledTime(), c.frames * c.frameTime, 1e-9)
            << "real time is neither scaled nor capped";
        EXPECT_EQ(Time::frameCount(), c.frames);
        EXPECT_FALSE(Time::inFixedStep());
    }
}

TEST(AppLoopTest, AScriptLineActsAtTheStartOfTheFirstStepAtOrAfterItsTimeWhateverTheFrameRate) {
    // Each line: its time, the physics steps already run when it acts, and the game time it reads.
    struct Line {
        double t;
        int stepsBefore;
        double reads;
    };
    // Step n reads n * 0.02, so a line at 0.5 acts at the start of step 25, with 24 steps done.
    // 0.51 falls between steps 25 and 26 and waits for 26, which reads 0.52. The lines at 0.999
    // and 1.0 share step 50.
    const std::vector<Line> lines = {{0.5, 24, 0.5}, {0.51, 25, 0.52}, {0.999, 49, 1.0}, {1.0, 49, 1.0}};
    // One frame covers from less than half a step (1/120 s) to more than two (0.045 s), yet the
    // expected table stays the same.
    for (double frameTime : {1.0 / 60, 1.0 / 30, 0.0166667, 1.0 / 120, 0.045}) {
        SCOPED_TRACE("frame time " + std::to_string(frameTime));
        TestGame game;
        int steps = 0;
        std::vector<std::pair<int, double>> acted;
        game.app().script().RegisterCommand("mark", [&](const Json&) {
            acted.emplace_back(steps, Time::time());
            return std::string();
        });
        for (const Line& line : lines)
            game.app().script().Append({{"t", line.t}, {"do", "mark"}});
        game.Start();
        // Counts a step when its FixedUpdate runs, which is after a due line has acted; the step
        // in which a line acts is therefore not in that line's count.
        game.world().CreateObject("Probe")->AddComponent<Scripted>()->onFixedUpdate = [&](Scripted&) {
            ++steps;
        };
        while (Time::time() < 1.2)
            game.Frame(frameTime);
        ASSERT_EQ(acted.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(acted[i].first, lines[i].stepsBefore) << "line at " << lines[i].t;
            EXPECT_NEAR(acted[i].second, lines[i].reads, 1e-9) << "line at " << lines[i].t;
        }
    }
}

// Process-wide values of the kinds the game keeps across scene loads.
ProcessStatic<int> s_restarts{0};
ProcessStatic<std::vector<std::string>> s_sounds;

// The first pass leaves the statics, the clock and the time scale changed; the second checks that
// making a new TestGame, even before Start, has put them back.
TEST(AppProcessTest, EveryNewRunStartsFromTheProcessStartState) {
    std::vector<float> firstNumbers;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        AppConfig config;
        config.seed = 42;
        TestGame game({EmptyScene()}, config);
        EXPECT_EQ(*s_restarts, 0);
        EXPECT_TRUE(s_sounds->empty());
        EXPECT_EQ(Time::time(), 0.0);
        EXPECT_EQ(Time::frameCount(), 0);
        EXPECT_EQ(Time::timeScale(), 1.0f);
        firstNumbers.push_back(Random::value());

        game.Start();
        *s_restarts += 3;
        s_sounds->push_back("Jump");
        Time::SetTimeScale(0.25f);
        game.Frames(5);
    }
    EXPECT_EQ(firstNumbers[0], firstNumbers[1]) << "the random source is seeded by each run";
}

// A process static that is destroyed must leave the set that a new run resets. If it stayed there,
// making the TestGame would write to freed memory.
TEST(AppProcessTest, ProcessStaticThatIsGoneIsNotResetAnyMore) {
    auto temporary = std::make_unique<ProcessStatic<std::string>>(std::string(64, 'x'));
    **temporary = "changed";
    temporary.reset();
    TestGame game;  // resets every process static
    EXPECT_EQ(*s_restarts, 0);
}

TEST(AppProcessTest, ARunReplacedByANewerOneLeavesTheNewerOneCurrent) {
    App* outside = App::Current();
    auto run = std::make_unique<App>(AppConfig{});
    // Assigning makes the new run before the old one ends.
    run = std::make_unique<App>(AppConfig{});
    // The older run ends while the newer one is already current, so its destructor must not clear
    // or replace a current run that is not itself.
    EXPECT_EQ(App::Current(), run.get());
    run.reset();
    EXPECT_EQ(App::Current(), outside) << "no run that has ended stays current";
}

}  // namespace
}  // namespace vx::test_support
