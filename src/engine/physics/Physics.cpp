#include "engine/physics/Physics.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ProcessStatic.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsInternals.h"
#include "engine/physics/PhysicsModule.h"

namespace vx {

namespace {

ProcessStatic<Vec3> s_gravity(0.0f, -9.81f, 0.0f);
ProcessStatic<int> s_solverIterations(10);
// Bit j of entry i: layers i and j collide.
ProcessStatic<std::array<uint32_t, 32>> s_layerMatrix([] {
    std::array<uint32_t, 32> all;
    all.fill(0xffffffffu);
    return all;
}());

bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 FromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}

/// The nearest hit whose collider passes the layer mask (and the trigger switch).
class NearestHit final : public btCollisionWorld::RayResultCallback {
public:
    NearestHit(const PhysicsInternals& in, int mask, bool triggers)
        : m_in(in), m_mask(mask), m_triggers(triggers) {}

    bool needsCollision(btBroadphaseProxy*) const override { return true; }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = m_in.Resolve(r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        if (!(m_mask & (1 << (c->gameObject().layer() & 31)))) return m_closestHitFraction;
        if (c->isTrigger() && !m_triggers) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};

private:
    const PhysicsInternals& m_in;
    int m_mask;
    bool m_triggers;
};

}  // namespace

Vec3 PhysicsGravitySetting() {
    return *s_gravity;
}
int PhysicsSolverIterationsSetting() {
    return *s_solverIterations;
}
bool PhysicsLayersCollide(int layer1, int layer2) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return true;
    return ((*s_layerMatrix)[static_cast<size_t>(layer1)] >> layer2) & 1u;
}

Vec3 Physics::gravity() {
    return *s_gravity;
}

void Physics::SetGravity(const Vec3& gravity) {
    s_gravity = gravity;
    if (PhysicsInternals* in = CurrentPhysics(); in && in->world) {
        in->world->setGravity(ToBt(gravity));
        for (auto& [id, be] : in->bodies)
            if (be.body && be.rb->useGravity() && !be.kinematic) be.body->activate(true);
    }
}

int Physics::solverIterations() {
    return *s_solverIterations;
}
void Physics::SetSolverIterations(int iterations) {
    s_solverIterations = std::max(1, iterations);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      int layerMask, bool hitTriggers) {
    hit = RaycastHit{};
    PhysicsInternals* in = CurrentPhysics();
    float len = glm::length(direction);
    if (!in || !(len > 1e-9f) || !(maxDistance > 0)) return false;
    if (in->raycastBatches == 0 || !in->batchSynced) {
        in->Sync();
        in->batchSynced = in->raycastBatches > 0;
    }
    // An endless ray is cut at 100 km, far beyond any level.
    float distance = std::isfinite(maxDistance) ? maxDistance : 1e5f;
    Vec3 dir = direction / len;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * distance);
    NearestHit cb(*in, layerMask, hitTriggers);
    in->world->rayTest(from, to, cb);
    if (!cb.collider) return false;
    hit.collider = cb.collider;
    hit.distance = cb.m_closestHitFraction * distance;
    hit.point = origin + dir * hit.distance;
    hit.normal = math::Normalized(FromBt(cb.normal));
    auto it = in->colliderIndex.find(cb.collider);
    hit.rigidbody = it != in->colliderIndex.end() && it->second->body ? it->second->body->rb : nullptr;
    hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &cb.collider->transform();
    return true;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask) {
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, hit, layerMask);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return;
    auto& m = *s_layerMatrix;
    auto set = [&](int a, int b) {
        if (ignore)
            m[static_cast<size_t>(a)] &= ~(1u << b);
        else
            m[static_cast<size_t>(a)] |= (1u << b);
    };
    set(layer1, layer2);
    set(layer2, layer1);
    // Pairs that already exist are dropped or found again by the broadphase.
    if (PhysicsInternals* in = CurrentPhysics(); in && in->world) {
        for (auto& [id, be] : in->bodies)
            if (be.body && be.inWorld)
                in->world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
                    be.body->getBroadphaseHandle(), in->dispatcher.get());
    }
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return !PhysicsLayersCollide(layer1, layer2);
}

RaycastBatch::RaycastBatch() {
    if (PhysicsInternals* in = CurrentPhysics()) ++in->raycastBatches;
}

RaycastBatch::~RaycastBatch() {
    PhysicsInternals* in = CurrentPhysics();
    if (in && in->raycastBatches > 0 && --in->raycastBatches == 0) in->batchSynced = false;
}

float Physics::InterpolationAlpha() {
    double behind = Time::time() - Time::fixedTime();
    return std::clamp(static_cast<float>(behind / Time::c_fixedDeltaTime), 0.0f, 1.0f);
}

}  // namespace vx
