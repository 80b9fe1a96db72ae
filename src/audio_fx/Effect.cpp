#include "audio_fx/Effect.h"

#include <algorithm>
#include <cmath>

#include "engine/MathUtil.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace vx {

Effect::Effect(float fxTime, bool _next) : next(_next), effectTime(fxTime) {
}

void Effect::Start() {
    start = true;
    timeStart = Time::time();
    onStart();
}

float Effect::GetLifeTime() const {
    return start ? static_cast<float>(Time::time() - timeStart) : 0.0f;
}

float Effect::GetCoeff() const {
    if (effectTime == -1.0f) return 0.0f;
    // The end is judged like every other deadline of the game (a 0.1 s effect ends in the sixth
    // frame of 1/60 s even though six frames add up to a hair less), and the last step must
    // leave the target exactly on its end value.
    if (IsEnd()) return 1.0f;
    if (effectTime <= 0.0f) return 0.0f;
    const float t = std::clamp(GetLifeTime() / effectTime, 0.0f, 1.0f);
    return std::sin(t * 0.5f * math::c_pi);
}

bool Effect::IsEnd() const {
    if (effectTime < 0.0f) return false;
    if (!start) return effectTime == 0.0f;
    return Time::Reached(timeStart + effectTime, Time::time());
}

float Effect::TimeLeft() const {
    const float left = effectTime - GetLifeTime();
    if (left < 0.0f) return 0.0f;
    if (left > effectTime) return effectTime;
    return left;
}

void Effect::SetTargetObj(GameObject* go) {
    target = Ref<GameObject>(go);
    subTarget.Reset();
}

void Effect::SetTargetObjName(std::string name) {
    targetObjName = std::move(name);
    subTarget.Reset();
}

GameObject* Effect::GetTargetObj() {
    GameObject* owner = target.Get();
    if (targetObjName.empty() || !owner) return owner;
    if (GameObject* found = subTarget.Get()) return found;
    for (const auto& child : owner->children()) {
        if (!child->IsDestroyed() && child->name() == targetObjName) {
            subTarget = Ref<GameObject>(child.get());
            return child.get();
        }
    }
    return nullptr;
}

}  // namespace vx
