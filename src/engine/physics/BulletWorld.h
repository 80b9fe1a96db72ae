#pragma once
// The Bullet dynamics world of one scene and the rules of who meets whom in it.
//
// Collision filter groups: kinematic–static, kinematic–kinematic and static–static solid pairs
// never form; triggers pair with everything that has a body, and with static things when the
// trigger itself rides on a body. On top of the groups the broadphase keeps a body away from its
// own colliders.
//
// A fast body's continuous-collision sweep looks only at static and kinematic things; bodies
// that move by themselves meet through the ordinary contacts, which start 10 cm before the
// shapes touch (c_contactDistance).
//
// Materials combine as the average of the two sides (friction and restitution), for every
// Bullet world of the process.

#include <memory>

#include <btBulletDynamicsCommon.h>

namespace vx {

enum CollisionGroup : int {
    c_groupDynamic = 1,
    c_groupKinematic = 2,
    c_groupStatic = 4,
    c_groupKinematicTrigger = 8,
    c_groupStaticTrigger = 16,
    c_groupAll = 31,
};

/// Pairs closer than this (m) have contact points, so that the solver stops an approaching body
/// at the surface within a step.
inline constexpr float c_contactDistance = 0.1f;

/// The groups that objects of `group` meet.
constexpr int CollisionMaskFor(int group) {
    switch (group) {
        case c_groupDynamic:
            return c_groupAll;
        case c_groupKinematic:
            return c_groupDynamic | c_groupKinematicTrigger | c_groupStaticTrigger;
        case c_groupStatic:
            return c_groupDynamic | c_groupKinematicTrigger;
        case c_groupKinematicTrigger:
            return c_groupAll;
        case c_groupStaticTrigger:
            return c_groupDynamic | c_groupKinematic | c_groupKinematicTrigger;
        default:
            return c_groupAll;
    }
}

/// Puts the engine's friction and restitution combination in place (the average of the two
/// sides; Bullet's default is the product). Done by every BulletWorld; the benchmark's plain
/// Bullet world calls it too.
void UseAverageMaterialCombination();

class BulletWorld {
public:
    BulletWorld();
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    /// A fresh world with the current settings (gravity, solver iterations).
    void Create();
    /// Every Bullet object must have left the world before.
    void Destroy();
    bool exists() const { return m_world != nullptr; }

    btDiscreteDynamicsWorld& world() { return *m_world; }
    btCollisionDispatcher& dispatcher() { return *m_dispatcher; }
    /// Whether CCD predicted this manifold (not a real touch).
    bool IsPredictive(const btPersistentManifold* manifold) const;

private:
    class DynamicsWorld;
    class Filter;
    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btOverlapFilterCallback> m_filter;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;  // a DynamicsWorld
    const DynamicsWorld* m_sweepingWorld = nullptr;    // the same, for the filter
};

}  // namespace vx
