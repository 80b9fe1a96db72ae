/*
 * Each call becomes a routine on one persistent host object, which whichever call finds none alive
 * creates and publishes, so RunWithDelay needs no setup beforehand.
 */
#include "core/LiveOperations.h"

#include "engine/Engine.h"

namespace vx {

namespace {

ProcessStatic<Ref<LiveOperations>> _instance;

const bool s_registered = Registry::Type<LiveOperations>("LiveOperations").Done();

}  // namespace

LiveOperations& LiveOperations::Instance() {
    if (LiveOperations* host = _instance->Get(); host && !host->gameObject().IsDestroyed()) return *host;
    return CreateLiveOperations();
}

LiveOperations& LiveOperations::CreateLiveOperations() {
    GameObject* host = CurrentWorld().CreateObject(c_objectName);
    auto* component = host->AddComponent<LiveOperations>();
    *_instance = component;
    host->DontDestroyOnLoad();
    return *component;
}

void LiveOperations::RunWithDelay(std::function<void()> action, float delay) {
    // Written as !(delay >= 0) rather than delay < 0 because a comparison with NaN is false: this
    // form drops NaN along with negative delays, and 0 passes.
    if (!action || !(delay >= 0)) return;
    Instance().StartRoutine(Delayed(std::move(action), delay));
}

Routine LiveOperations::Delayed(std::function<void()> action, float delay) {
    long long startFrame = Time::frameCount();
    co_await WaitRealSeconds{delay};
    // A call made during this frame's updates would otherwise come due in this frame's routines.
    if (Time::frameCount() == startFrame) co_await NextFrame{};
    action();
}

}  // namespace vx
