/*
 * Turns objects by blending between two fixed rotations with the eased coefficient and writing the
 * result as the local rotation. Once the time is up, the end value is used directly instead of a
 * blend, which could miss it by rounding.
 */
#include "audio_fx/FxRotate.h"

#include "engine/GameObject.h"

namespace vx {

FxRotateAxis::FxRotateAxis(int axis, float from, float to, float fxTime, bool _next)
    : Effect(fxTime, _next), m_axis(axis), _from(from), _to(to) {
}

void FxRotateAxis::Update() {
    GameObject* go = GetTargetObj();
    if (!go) return;
    Vec3 euler = go->transform().localEulerAngles();
    // Angles blend as plain numbers, without wrapping: from 350 to 10 passes 180 at coefficient
    // 0.5, not 0.
    euler[m_axis] = IsEnd() ? _to : _from + GetCoeff() * (_to - _from);
    go->transform().SetLocalRotation(math::FromEuler(euler));
}

FxRotateXYZ::FxRotateXYZ(const Vec3& from, const Vec3& to, float fxTime, bool _next)
    : Effect(fxTime, _next), _from(from), _to(to) {
}

void FxRotateXYZ::Update() {
    GameObject* go = GetTargetObj();
    if (!go) return;
    const Vec3 euler = IsEnd() ? _to : _from + (_to - _from) * GetCoeff();
    go->transform().SetLocalRotation(math::FromEuler(euler));
}

FxRotateQ::FxRotateQ(const Quat& from, const Quat& to, float fxTime, bool _next)
    : Effect(fxTime, _next), _from(from), _to(to) {
}

void FxRotateQ::Update() {
    GameObject* go = GetTargetObj();
    if (!go) return;
    go->transform().SetLocalRotation(IsEnd() ? _to : math::Nlerp(_from, _to, GetCoeff()));
}

}  // namespace vx
