#pragma once
// Effect kinds that change the target's local scale: between two scales, from the current scale
// to another, or pulsing for good.

#include "audio_fx/Effect.h"
#include "engine/MathUtil.h"

namespace vx {

/// Local scale from `_from` to `_to`; a float scale stands for three equal components.
class FxScale final : public Effect {
public:
    FxScale(float fromScale, float toScale, float fxTime, bool _next);
    FxScale(const Vec3& fromScale, const Vec3& toScale, float fxTime, bool _next);
    void Update() override;

private:
    Vec3 _from;
    Vec3 _to;
};

/// Local scale from whatever it is when the effect starts to `_to`.
class FxScaleTo final : public Effect {
public:
    FxScaleTo(const Vec3& toScale, float fxTime, bool _next);
    void Update() override;

private:
    bool _first = true;
    Vec3 _from{1.0f};
    Vec3 _to;
};

/// An endless pulse: local scale (1, 1, 1) × (`_from` + (`_to` − `_from`) × |sin(lifetime ×
/// `_speed`)|), `_speed` in radians per second. Runs beside the effects behind it and stops only
/// when the processor's queue is cleared.
class FxScaleLoop final : public Effect {
public:
    FxScaleLoop(float from, float to, float speed);
    void Update() override;

private:
    float _from;
    float _to;
    float _speed;
};

}  // namespace vx
