#pragma once
// Effect kinds that move their target: to a point (by its transform or its rigid body), by an
// offset, or falling away (a "gravity" drift). The kinds that start from where the target is
// read that position in their first step, so a chain of them continues from wherever the effect
// before left the object.

#include "audio_fx/Effect.h"
#include "engine/MathUtil.h"

namespace vx {

/// Moves the target's local (or world) position to `toPos`.
class FxMoveTo final : public Effect {
public:
    FxMoveTo(const Vec3& pos, bool localPos, float fxTime, bool _next);
    Vec3 endPos() const { return toPos; }
    Vec3 startPos() const { return fromPos; }
    void Update() override;

private:
    bool first = true;
    bool local = true;
    Vec3 toPos{0.0f};
    Vec3 fromPos{0.0f};
};

/// Moves the target's local position by `offset`.
class FxMove final : public Effect {
public:
    FxMove(const Vec3& _offset, float fxTime, bool _next);
    void Update() override;

    Vec3 offset{0.0f};

private:
    bool first = true;
    Vec3 fromPos{0.0f};
};

/// Moves the target's rigid body to the world point `toPos` with the physics engine's
/// move-to-position, so what stands on a kinematic body rides along. A target without a rigid
/// body is left alone.
class FxMoveRigidTo final : public Effect {
public:
    FxMoveRigidTo(const Vec3& pos, float fxTime, bool _next);
    Vec3 endPos() const { return toPos; }
    Vec3 startPos() const { return fromPos; }
    void Update() override;

private:
    bool first = true;
    Vec3 toPos{0.0f};
    Vec3 fromPos{0.0f};
};

/// For 2 seconds the target drifts by `mVelocity` every frame while the velocity gains
/// (0, −0.5, 0) per second. The velocity is a displacement per frame, so the drift goes further
/// at higher frame rates. Runs beside the effects behind it.
class FxGravity final : public Effect {
public:
    FxGravity();
    explicit FxGravity(const Vec3& velocity);
    void Update() override;
    Vec3 velocity() const { return mVelocity; }

private:
    Vec3 mVelocity{0.0f, 0.2f, 0.0f};
};

}  // namespace vx
