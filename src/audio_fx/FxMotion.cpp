/*
 * Moves objects by transform or rigid body. The kinds with a set destination or offset store a
 * start position in their first step that finds a target, then place the object between start and
 * end by the eased coefficient. The gravity kind instead adds to the current position on every
 * step and does not use the coefficient.
 */
#include "audio_fx/FxMotion.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

namespace {
constexpr float c_gravityTime = 2.0f;
const Vec3 c_gravityPull{0.0f, -0.5f, 0.0f};
}  // namespace

FxMoveTo::FxMoveTo(const Vec3& pos, bool localPos, float fxTime, bool _next)
    : Effect(fxTime, _next), local(localPos), toPos(pos) {
}

void FxMoveTo::Update() {
    GameObject* go = GetTargetObj();
    if (!go) return;
    Transform& t = go->transform();
    // Read only once: later steps have already moved the object, and a fresh start each time would
    // compound the movement.
    if (first) {
        fromPos = local ? t.localPosition() : t.position();
        first = false;
    }
    const Vec3 p = math::Lerp(fromPos, toPos, GetCoeff());
    if (local)
        t.SetLocalPosition(p);
    else
        t.SetPosition(p);
}

FxMove::FxMove(const Vec3& _offset, float fxTime, bool _next) : Effect(fxTime, _next), offset(_offset) {
}

void FxMove::Update() {
    GameObject* go = GetTargetObj();
    if (!go) return;
    Transform& t = go->transform();
    if (first) {
        fromPos = t.localPosition();
        first = false;
    }
    t.SetLocalPosition(fromPos + offset * GetCoeff());
}

FxMoveRigidTo::FxMoveRigidTo(const Vec3& pos, float fxTime, bool _next) : Effect(fxTime, _next), toPos(pos) {
}

void FxMoveRigidTo::Update() {
    GameObject* go = GetTargetObj();
    if (!go) return;
    if (first) {
        fromPos = go->transform().position();
        first = false;
    }
    if (auto* body = go->GetComponent<Rigidbody>())
        body->MovePosition(math::Lerp(fromPos, toPos, GetCoeff()));
}

FxGravity::FxGravity() : Effect(c_gravityTime, true) {
}

FxGravity::FxGravity(const Vec3& velocity) : Effect(c_gravityTime, true), mVelocity(velocity) {
}

void FxGravity::Update() {
    // Velocity changes before the move: in a 0.02 s frame the default 0.2 becomes 0.19, and the
    // object rises by 0.19.
    mVelocity += c_gravityPull * Time::deltaTime();
    if (GameObject* go = GetTargetObj()) go->transform().SetPosition(go->transform().position() + mVelocity);
}

}  // namespace vx
