// Timed routines and delayed calls: what they wait for, and when they end with their component.

#include <gtest/gtest.h>

#include "engine/TestGame.h"

namespace vx::test_support {
namespace {

// Frame numbers at which a routine got past each of its waits.
using Resumes = std::vector<long long>;

// Records the frame in which the wait ended. The coroutine keeps only the pointer, so the list
// must outlive it.
Routine WaitGame(float seconds, Resumes* out) {
    co_await WaitSeconds{seconds};
    out->push_back(Time::frameCount());
}
Routine WaitReal(float seconds, Resumes* out) {
    co_await WaitRealSeconds{seconds};
    out->push_back(Time::frameCount());
}
Routine WaitFrames(int frames, Resumes* out) {
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame{};
        out->push_back(Time::frameCount());
    }
}
Routine WaitFlag(const bool* flag, Resumes* out) {
    // The lambda copies the pointer, not the bool, so each check sees the flag's current value.
    co_await WaitUntil{[flag] { return *flag; }};
    out->push_back(Time::frameCount());
}

// Sets `*alive` while the routine's frame exists: its locals are destroyed with it.
struct AliveFlag {
    bool* alive;
    explicit AliveFlag(bool* a) : alive(a) { *alive = true; }
    ~AliveFlag() { *alive = false; }
};
// Counts one tick on starting and one for each frame it wakes in, so two frames give 3. Destroying
// the routine writes through `alive`, so that bool must still exist then.
Routine Forever(bool* alive, int* ticks) {
    AliveFlag flag(alive);
    for (;;) {
        ++*ticks;
        co_await NextFrame{};
    }
}

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.Start();
        host = game.world().CreateObject("Host")->AddComponent<Scripted>();
    }
    TestGame game;
    Scripted* host = nullptr;
};

TEST(RoutineWaitTest, WaitsEndInTheFrameThatReachesThem) {
    struct Case {
        const char* name;
        float timeScale;
        std::function<Routine(Resumes*)> routine;
        long long expectedFrame;  // frames of 1/60 s
    };
    // The expected frame is 60 times the seconds, divided by the scale for game time: 0.5 s at
    // half speed ends at frame 60. Real time ignores the scale, so 1 s at double speed also ends
    // at frame 60. 0.1f lies slightly above a tenth and must still end at frame 6, not 7.
    const std::vector<Case> cases = {
        {"half a second of game time", 1.0f, [](Resumes* r) { return WaitGame(0.5f, r); }, 30},
        {"a tenth of a second (a float that is not exact)", 1.0f,
         [](Resumes* r) { return WaitGame(0.1f, r); }, 6},
        {"game time at half speed", 0.5f, [](Resumes* r) { return WaitGame(0.5f, r); }, 60},
        {"real time with game time stopped", 0.0f, [](Resumes* r) { return WaitReal(0.5f, r); }, 30},
        {"real time at double speed", 2.0f, [](Resumes* r) { return WaitReal(1.0f, r); }, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame run;
        run.Start();
        Time::SetTimeScale(c.timeScale);
        Resumes resumes;
        run.world().CreateObject("Host")->AddComponent<Scripted>()->StartRoutine(c.routine(&resumes));
        // For an expected frame of 30, 29 frames run with nothing recorded, then 30 and 31. The
        // spare frame makes a wait that is one frame late show up as 31 rather than as an empty
        // list.
        run.Frames(static_cast<int>(c.expectedFrame) - 1);
        EXPECT_TRUE(resumes.empty()) << "still waiting at frame " << Time::frameCount();
        run.Frames(2);
        EXPECT_EQ(resumes, Resumes{c.expectedFrame});
    }
}

TEST_F(RoutineTest, NextFrameAndWaitUntilResumeInTheRoutinePhase) {
    Resumes frames, flagged;
    bool flag = false;
    host->StartRoutine(WaitFrames(3, &frames));
    host->StartRoutine(WaitFlag(&flag, &flagged));
    game.Frames(2);
    // Set between frames 2 and 3, so the check in frame 3 is the first to see it.
    flag = true;
    game.Frames(2);
    EXPECT_EQ(frames, (Resumes{1, 2, 3}));
    EXPECT_EQ(flagged, Resumes{3}) << "the condition is checked once a frame";

    Resumes atOnce;
    // StartRoutine runs the body up to its first real wait. This one finishes inside the call,
    // which then returns 0, and it records the current frame, 4.
    EXPECT_EQ(host->StartRoutine(WaitFlag(&flag, &atOnce)), 0u) << "a condition already true does not wait";
    EXPECT_EQ(atOnce, Resumes{4});
}

TEST(RoutineEndTest, RoutineEndsWithItsComponentOrItsObjectsDeactivation) {
    struct Case {
        const char* name;
        std::function<void(Scripted&)> end;
        int ticks;  // the object of a Destroy lives to the end of the next frame
    };
    const std::vector<Case> cases = {
        {"component destroyed", [](Scripted& c) { Destroy(&c); }, 3},
        {"object destroyed", [](Scripted& c) { Destroy(&c.gameObject()); }, 4},
        {"object destroyed at once", [](Scripted& c) { DestroyImmediate(&c.gameObject()); }, 3},
        {"object deactivated", [](Scripted& c) { c.gameObject().SetActive(false); }, 3},
        {"parent deactivated", [](Scripted& c) { c.transform().parent()->gameObject().SetActive(false); }, 3},
        {"stopped", [](Scripted& c) { c.StopAllRoutines(); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame run;
        run.Start();
        GameObject* parent = run.world().CreateObject("Parent");
        // The owner sits under a parent so that one case can deactivate it from above.
        auto* owner = run.world().CreateObject("Owner", parent)->AddComponent<Scripted>();
        bool alive = false;
        int ticks = 0;
        owner->StartRoutine(Forever(&alive, &ticks));
        run.Frames(2);
        ASSERT_EQ(ticks, 3);
        c.end(*owner);
        // A routine that survived would reach 6 ticks in these three frames.
        run.Frames(3);
        EXPECT_EQ(ticks, c.ticks) << "nothing after the current wait runs";
        EXPECT_FALSE(alive) << "the routine's locals are gone";
    }
}

TEST_F(RoutineTest, DisablingTheComponentKeepsItsRoutinesGoing) {
    bool alive = false;
    int ticks = 0;
    host->StartRoutine(Forever(&alive, &ticks));
    // Only the component is switched off here; deactivating its object would end the routine, as
    // the table above shows.
    host->SetEnabled(false);
    game.Frames(2);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(alive);
    // The routine points at this test's locals: end it while they are still there.
    host->StopAllRoutines();
    game.Frames(1);
    EXPECT_FALSE(alive);
}

TEST_F(RoutineTest, RoutineOnAnInactiveObjectDoesNotStart) {
    host->gameObject().SetActive(false);
    // Recording starts after the deactivation, so the list holds just what the refused start logs.
    LogCapture::StartRecording();
    bool alive = false;
    int ticks = 0;
    // A routine that finishes at once returns 0 as well, so it is the untouched count that shows
    // the body never began.
    EXPECT_EQ(host->StartRoutine(Forever(&alive, &ticks)), 0u);
    auto lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(alive);
    EXPECT_EQ(lines, std::vector<std::string>{"A routine cannot start on 'Host': the object is inactive"});
}

TEST_F(RoutineTest, InvokeRunsOnceAtItsGameTime) {
    Resumes calls;
    Time::SetTimeScale(0.5f);
    host->Invoke(
        "Once", [&] { calls.push_back(Time::frameCount()); }, 0.25f);
    EXPECT_TRUE(host->IsInvoking("Once"));
    EXPECT_FALSE(host->IsInvoking("Other"));
    // Ten frames past the call at 30, so that a second one would show.
    game.Frames(40);
    EXPECT_EQ(calls, Resumes{30}) << "0.25 s of game time at half speed";
    EXPECT_FALSE(host->IsInvoking());
}

TEST_F(RoutineTest, InvokeRepeatingRunsUntilCancelled) {
    Resumes repeat, other;
    // Delay first, then interval: 0.1 s is frame 6, and each 0.25 s adds 15 frames, giving 21 and
    // 36.
    host->InvokeRepeating(
        "Tick", [&] { repeat.push_back(Time::frameCount()); }, 0.1f, 0.25f);
    // No delay means the next frame, not at once. Repeats count from the due time 0 and not from
    // frame 1, so they fall on 30 and 60, not 31 and 61.
    host->InvokeRepeating(
        "Tock", [&] { other.push_back(Time::frameCount()); }, 0.0f, 0.5f);
    game.Frames(36);  // 0.6 s
    EXPECT_EQ(repeat, (Resumes{6, 21, 36}));
    host->CancelInvoke("Tick");
    EXPECT_FALSE(host->IsInvoking("Tick"));
    EXPECT_TRUE(host->IsInvoking("Tock")) << "cancelling by name leaves the others";
    // Tick would have been due at frame 51, within these 30.
    game.Frames(30);
    EXPECT_EQ(repeat.size(), 3u);
    EXPECT_EQ(other, (Resumes{1, 30, 60}));
    host->CancelInvoke();
    EXPECT_FALSE(host->IsInvoking());
    // Frames 67 to 106 include 90, where Tock was due next.
    game.Frames(40);
    EXPECT_EQ(other.size(), 3u);
}

TEST_F(RoutineTest, DelayedCallsEndWithTheirComponent) {
    int calls = 0;
    host->InvokeRepeating(
        "Tick", [&] { ++calls; }, 0.0f, 0.1f);
    game.Frame();
    ASSERT_EQ(calls, 1);
    Destroy(host);
    // At one call every six frames, a surviving timer would add five here, at 6, 12, 18, 24 and
    // 30.
    game.Frames(30);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vx::test_support
