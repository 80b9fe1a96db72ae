#include "engine/physics/BulletWorld.h"

#include "engine/GameObject.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

namespace {

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

int LayerOf(const btCollisionObject* o) {
    switch (static_cast<NativeKind>(o->getUserIndex())) {
        case NativeKind::Body:
            return static_cast<const BodyEntry*>(o->getUserPointer())->rb->gameObject().layer();
        case NativeKind::Collider:
            return static_cast<const ColliderEntry*>(o->getUserPointer())->collider->gameObject().layer();
        default:
            return 0;
    }
}

}  // namespace

void UseAverageMaterialCombination() {
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
}

/// Bullet's world, with a look at the contacts that CCD predicted.
class BulletWorld::DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    bool IsPredictive(const btPersistentManifold* m) const {
        for (int i = 0; i < m_predictiveManifolds.size(); ++i)
            if (m_predictiveManifolds[i] == m) return true;
        return false;
    }
};

/// The broadphase filter: groups and masks, never a body against its own colliders, and the
/// layer collision matrix.
class BulletWorld::Filter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const BodyEntry* b0 = OwnerOf(o0);
        const BodyEntry* b1 = OwnerOf(o1);
        if (b0 && b0 == b1) return false;
        return PhysicsSettings::LayersCollide(LayerOf(o0), LayerOf(o1));
    }
};

BulletWorld::BulletWorld() {
    UseAverageMaterialCombination();
}

BulletWorld::~BulletWorld() {
    Destroy();
}

void BulletWorld::Create() {
    m_config = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_filter = std::make_unique<Filter>();
    m_world = std::make_unique<DynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                              m_config.get());
    m_world->getPairCache()->setOverlapFilterCallback(m_filter.get());
    m_world->setGravity(bt::ToBt(PhysicsSettings::gravity()));
    m_world->getSolverInfo().m_numIterations = PhysicsSettings::solverIterations();
    m_world->setSynchronizeAllMotionStates(false);
}

void BulletWorld::Destroy() {
    m_world.reset();
    m_filter.reset();
    m_solver.reset();
    m_broadphase.reset();
    m_dispatcher.reset();
    m_config.reset();
}

bool BulletWorld::IsPredictive(const btPersistentManifold* manifold) const {
    return static_cast<const DynamicsWorld*>(m_world.get())->IsPredictive(manifold);
}

}  // namespace vx
