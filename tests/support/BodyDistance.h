#pragma once
// The signed distance between two rigid bodies' shapes as they stand, asked of Bullet directly
// (negative: they overlap by that much).

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/Rigidbody.h"

namespace vx::test_support {

inline float Distance(const Rigidbody& a, const Rigidbody& b) {
    static btDefaultCollisionConfiguration config;
    static btCollisionDispatcher dispatcher(&config);
    static btDbvtBroadphase broadphase;
    static btCollisionWorld query(&dispatcher, &broadphase, &config);
    struct Closest : btCollisionWorld::ContactResultCallback {
        float distance = 1e9f;
        btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            distance = std::min(distance, static_cast<float>(p.getDistance()));
            return 0;
        }
    } closest;
    query.contactPairTest(NativeBodyOf(a), NativeBodyOf(b), closest);
    return closest.distance;
}

}  // namespace vx::test_support
