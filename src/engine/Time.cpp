/*
 * Keeps one set of clock values shared by the whole program; the loop changes it through Mutable,
 * and time and deltaTime pick the fixed or the frame value by the inFixedStep flag.
 */
#include "engine/Time.h"

namespace vx {

namespace {
Time::State s_state;
}

Time::State& Time::Mutable() {
    return s_state;
}
void Time::Reset() {
    s_state = State{};
}

double Time::time() {
    return s_state.inFixedStep ? s_state.fixedTime : s_state.time;
}
float Time::deltaTime() {
    return s_state.inFixedStep ? c_fixedDeltaTime : s_state.deltaTime;
}
double Time::fixedTime() {
    return s_state.fixedTime;
}
float Time::timeScale() {
    return s_state.timeScale;
}
void Time::SetTimeScale(float scale) {
    s_state.timeScale = scale < 0 ? 0 : scale;
}
double Time::unscaledTime() {
    return s_state.unscaledTime;
}
float Time::unscaledDeltaTime() {
    return s_state.unscaledDeltaTime;
}
double Time::realtimeSinceStartup() {
    return s_state.realtime;
}
long long Time::frameCount() {
    return s_state.frameCount;
}
int Time::targetFrameRate() {
    return s_state.targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    s_state.targetFrameRate = fps;
}
bool Time::inFixedStep() {
    return s_state.inFixedStep;
}

}  // namespace vx
