/*
 * Finds the ragdoll's rigid bodies and applies constraints and speeds to them. The list from
 * CollectBodies feeds the other functions, which skip references that no longer resolve. The
 * pelvis is in that list too, so its own setting comes after the one shared by all bodies.
 */
#include "game/RagdollBodies.h"

#include "engine/GameObject.h"

namespace vx::ragdoll {

std::vector<Ref<Rigidbody>> CollectBodies(Rigidbody* pelvis) {
    std::vector<Ref<Rigidbody>> out;
    if (!pelvis) return out;
    for (Rigidbody* body : pelvis->gameObject().GetComponentsInChildren<Rigidbody>())
        out.emplace_back(body);
    return out;
}

void SetFreeze(const std::vector<Ref<Rigidbody>>& bodies, Rigidbody* pelvis, bool isFreeze) {
    for (const Ref<Rigidbody>& ref : bodies) {
        Rigidbody* body = ref.Get();
        if (!body) continue;
        body->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
        body->SetInterpolation(RigidbodyInterpolation::Interpolate);
        if (isFreeze) {
            body->SetConstraints(RigidbodyConstraints::FreezeAll);
        } else {
            // The pelvis hold is written again after each body is freed, so it survives the pass
            // that frees the pelvis itself, wherever that sits in the list.
            body->SetConstraints(RigidbodyConstraints::None);
            if (pelvis) pelvis->SetConstraints(RigidbodyConstraints::FreezePositionZ);
        }
    }
}

void Launch(const std::vector<Ref<Rigidbody>>& bodies, Rigidbody* pelvis, const Vec3& v) {
    for (const Ref<Rigidbody>& body : bodies)
        if (body) body->SetVelocity(v / 5.0f);
    // Must follow the loop, which has just given the pelvis only v / 5.
    if (pelvis) pelvis->SetVelocity(v);
}

Vec3 ThrowVelocity(float pelvisVelocityX) {
    Vec3 v(pelvisVelocityX * 1.2f, 13.0f, 0.0f);
    // Judged on the incoming speed, not the scaled one: 1.5 would give 1.8 and is raised to 3,
    // while 5 gives 6.
    if (pelvisVelocityX > 0 && pelvisVelocityX < 2) v.x = 3;
    if (pelvisVelocityX > -2 && pelvisVelocityX < 0) v.x = -3;
    return v;
}

void Throw(const std::vector<Ref<Rigidbody>>& bodies, Rigidbody* touching, Rigidbody* pelvis,
           Rigidbody* spine, const Vec3& v) {
    for (const Ref<Rigidbody>& body : bodies)
        if (body) body->SetVelocity(v / 2.0f);
    if (touching) touching->SetVelocity(v);
    if (pelvis) pelvis->SetVelocity(v);
    if (spine) spine->SetVelocity(v);
}

}  // namespace vx::ragdoll
