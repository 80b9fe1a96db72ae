#pragma once
// Game time of the current run. The loop advances it; everyone reads it.
//
// `time` and `deltaTime` are scaled by `timeScale`; inside a physics step (FixedUpdate, contact
// callbacks) they read as the fixed time and `fixedDeltaTime`, as game code expects. Real time
// (`unscaledTime`, `realtimeSinceStartup`) is not scaled. In a headless run every frame advances
// both by the fixed frame time, so a run is deterministic. All values in seconds.

namespace vx {

class Time {
public:
    static double time();
    static float deltaTime();
    static float fixedDeltaTime() { return c_fixedDeltaTime; }
    static double fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static double unscaledTime();
    static float unscaledDeltaTime();
    static double realtimeSinceStartup();
    static long long frameCount();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    /// True while physics steps run (FixedUpdate and contact callbacks).
    static bool inFixedStep();

    static constexpr float c_fixedDeltaTime = 0.02f;
    /// Physics steps per second of game time; step n happens at n / 50 s, rounded once.
    static constexpr double c_fixedStepsPerSecond = 50.0;
    /// The most game time that one frame may simulate.
    static constexpr float c_maximumDeltaTime = 1.0f / 3.0f;
    /// Deadlines (waits, delayed calls, delayed destruction) count as reached this close to
    /// them: sixty frames of 1/60 s add up to 0.9999999999999999, and a wait of one second must
    /// still end in the sixtieth frame.
    static constexpr double c_deadlineSlack = 1e-6;
    /// Whether game time (or `now`) has reached `deadline`, within the slack.
    static bool Reached(double deadline, double now) { return now + c_deadlineSlack >= deadline; }

    // Written by the loop only.
    struct State {
        double time = 0, fixedTime = 0, unscaledTime = 0, realtime = 0;
        float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
        long long frameCount = 0;
        int targetFrameRate = -1;
        bool inFixedStep = false;
    };
    static State& Mutable();
    static void Reset();
};

}  // namespace vx
