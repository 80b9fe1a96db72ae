#pragma once
// Effect kinds that turn the target's local rotation: one Euler angle (degrees, the engine's
// Z-X-Y convention) with the other two kept as each step finds them, all three Euler angles, or
// a quaternion blend. Each lands exactly on its end rotation in its last step.

#include "audio_fx/Effect.h"
#include "engine/MathUtil.h"

namespace vx {

/// Turns one local Euler angle (axis 0 = X, 1 = Y, 2 = Z) from `_from` to `_to` degrees.
class FxRotateAxis : public Effect {
public:
    void Update() override;

protected:
    FxRotateAxis(int axis, float from, float to, float fxTime, bool _next);

private:
    int m_axis;
    float _from;
    float _to;
};

class FxRotateX final : public FxRotateAxis {
public:
    FxRotateX(float from, float to, float fxTime, bool _next) : FxRotateAxis(0, from, to, fxTime, _next) {}
};
class FxRotateY final : public FxRotateAxis {
public:
    FxRotateY(float from, float to, float fxTime, bool _next) : FxRotateAxis(1, from, to, fxTime, _next) {}
};
class FxRotateZ final : public FxRotateAxis {
public:
    FxRotateZ(float from, float to, float fxTime, bool _next) : FxRotateAxis(2, from, to, fxTime, _next) {}
};

/// Local rotation from the Euler angles `_from` to `_to` (degrees), all three interpolated.
class FxRotateXYZ final : public Effect {
public:
    FxRotateXYZ(const Vec3& from, const Vec3& to, float fxTime, bool _next);
    void Update() override;

private:
    Vec3 _from;
    Vec3 _to;
};

/// Local rotation from `_from` to `_to` by normalised linear interpolation (the short way).
class FxRotateQ final : public Effect {
public:
    FxRotateQ(const Quat& from, const Quat& to, float fxTime, bool _next);
    void Update() override;

private:
    Quat _from;
    Quat _to;
};

}  // namespace vx
