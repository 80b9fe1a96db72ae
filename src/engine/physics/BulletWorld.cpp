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

}  // namespace

void UseAverageMaterialCombination() {
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
}

/// Bullet's world, with a look at the contacts that CCD predicted, and a flag that is up while a
/// fast body's continuous-collision sweeps run (they ask the broadphase filter too).
class BulletWorld::DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    bool IsPredictive(const btPersistentManifold* m) const {
        for (int i = 0; i < m_predictiveManifolds.size(); ++i)
            if (m_predictiveManifolds[i] == m) return true;
        return false;
    }
    bool sweeping() const { return m_sweeping; }

protected:
    void createPredictiveContacts(btScalar timeStep) override {
        m_sweeping = true;
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        m_sweeping = false;
    }
    void integrateTransforms(btScalar timeStep) override {
        m_sweeping = true;
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
        m_sweeping = false;
    }

private:
    bool m_sweeping = false;
};

/// The broadphase filter: groups and masks, never a body against its own colliders, and sweeps
/// that look only at what does not move by itself.
class BulletWorld::Filter final : public btOverlapFilterCallback {
public:
    explicit Filter(const DynamicsWorld*& world) : m_world(world) {}

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // Both checks below are about two bodies; most pairs have a static side.
        if (o0->getUserIndex2() != c_ownedByBody || o1->getUserIndex2() != c_ownedByBody) return true;
        const BodyEntry* b0 = OwnerOf(o0);
        const BodyEntry* b1 = OwnerOf(o1);
        if (b0 && b0 == b1) return false;
        // A fast body's sweep and its predicted contacts stop only at static and kinematic
        // things. Against other moving bodies the ordinary contacts do: a launched pelvis that
        // swept into its own figure's hanging arm would be stopped there while the joints tore.
        if (b0 && b1 && !b0->kinematic && !b1->kinematic && m_world && m_world->sweeping()) return false;
        return true;
    }

private:
    const DynamicsWorld*& m_world;
};

BulletWorld::BulletWorld() {
    UseAverageMaterialCombination();
}

BulletWorld::~BulletWorld() {
    Destroy();
}

void BulletWorld::Create() {
    // Bullet's default pools hold 4096 contact manifolds and collision algorithms (about 4 MB); a
    // level has a few hundred pairs at most, and past the pools Bullet takes memory as it goes.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    m_config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // Contacts are kept from this distance on, not only once shapes touch: the solver then lets
    // a body close no more than the gap in one step, so a limb that meets a platform or the
    // ground at a few metres per second stops at its surface instead of sinking in a step's
    // travel (Bullet's own threshold scales with each shape and is a few millimetres for a limb).
    gContactBreakingThreshold = c_contactDistance;
    m_dispatcher->setDispatcherFlags(m_dispatcher->getDispatcherFlags() &
                                     ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
    auto world = std::make_unique<DynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                 m_config.get());
    m_sweepingWorld = world.get();
    m_filter = std::make_unique<Filter>(m_sweepingWorld);
    m_world = std::move(world);
    m_world->getPairCache()->setOverlapFilterCallback(m_filter.get());
    m_world->setGravity(bt::ToBt(PhysicsSettings::gravity()));
    m_world->getSolverInfo().m_numIterations = PhysicsSettings::solverIterations();
    m_world->setSynchronizeAllMotionStates(false);
}

void BulletWorld::Destroy() {
    m_world.reset();
    m_sweepingWorld = nullptr;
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
