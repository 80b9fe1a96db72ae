/*
 * Sets the target's local scale on each update while a target exists. FxScale and FxScaleTo blend
 * by the base class's GetCoeff(), while FxScaleLoop follows a sine of the lifetime.
 */
#include "audio_fx/FxScale.h"

#include <cmath>

#include "engine/GameObject.h"

namespace vx {

FxScale::FxScale(float fromScale, float toScale, float fxTime, bool _next)
    : FxScale(Vec3(fromScale), Vec3(toScale), fxTime, _next) {
}

FxScale::FxScale(const Vec3& fromScale, const Vec3& toScale, float fxTime, bool _next)
    : Effect(fxTime, _next), _from(fromScale), _to(toScale) {
}

void FxScale::Update() {
    if (GameObject* go = GetTargetObj()) go->transform().SetLocalScale(math::Lerp(_from, _to, GetCoeff()));
}

FxScaleTo::FxScaleTo(const Vec3& toScale, float fxTime, bool _next) : Effect(fxTime, _next), _to(toScale) {
}

void FxScaleTo::Update() {
    GameObject* go = GetTargetObj();
    if (!go) return;
    // Read at the first update that finds a target, not in the constructor, so that scale changes
    // made in between become part of the starting point.
    if (_first) {
        _from = go->transform().localScale();
        _first = false;
    }
    go->transform().SetLocalScale(math::Lerp(_from, _to, GetCoeff()));
}

FxScaleLoop::FxScaleLoop(float from, float to, float speed)
    : Effect(-1.0f, true), _from(from), _to(to), _speed(speed) {
}

void FxScaleLoop::Update() {
    GameObject* go = GetTargetObj();
    if (!go) return;
    // |sin| runs from 0 to 1 and back: `_from` 1 and `_to` 1.2 give 1, 1.2, 1, one pulse every pi
    // / `_speed` seconds.
    const float s = _from + (_to - _from) * std::fabs(std::sin(GetLifeTime() * _speed));
    go->transform().SetLocalScale(Vec3(s));
}

}  // namespace vx
