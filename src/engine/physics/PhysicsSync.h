#pragma once
// Keeps Bullet and the world's transforms in step, in both directions:
//   requests in   before a step: bodies, colliders and joints that came, went or changed are
//                 built again; bodies and static colliders that game code moved since the last
//                 write-back (their transform's world version changed, and so did the pose)
//                 are teleported (velocity kept); the step's forces, impulses,
//                 kinematic moves and sleep requests are applied;
//   poses out     after the step: frozen coordinates are put back exactly and the bodies' poses
//                 are written to their transforms, parents before children.

#include <cstdint>
#include <vector>

#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/PhysicsInternals.h"

namespace vx {

class BulletWorld;

class PhysicsInternals::PhysicsSync {
public:
    PhysicsSync(BulletWorld& world, PhysicsScene& scene, BodyBuilder& builder)
        : m_world(world), m_scene(scene), m_builder(builder) {}

    /// Brings the simulation up to date with the world, without stepping.
    void Sync();
    /// The step's requests of every body (after Sync, right before the step).
    void ApplyRequests();
    /// Bodies that may sleep sooner than Bullet's fixed delay are marked as wanting to.
    void ApplySleepDelays();
    /// The bodies' poses to their transforms (after the step).
    void WriteBack();

    /// The bodies, parents before children.
    const std::vector<BodyEntry*>& order() const { return m_order; }

private:
    void Reattach();
    void RebuildOrder();
    void SyncIgnoredPairs();
    void SyncJoints();
    void SyncPoses();
    /// The colliders' records in the scene's order, as a list that is walked every step (a
    /// level has hundreds of static colliders, and stepping through the scene's tree of them
    /// twice a step showed in the step's cost).
    const std::vector<ColliderEntry*>& Colliders();

    BulletWorld& m_world;
    PhysicsScene& m_scene;
    BodyBuilder& m_builder;
    std::vector<BodyEntry*> m_order;
    std::vector<ColliderEntry*> m_colliders;
    uint64_t m_collidersVersion = ~uint64_t{0};     // the scene's collider set version of m_colliders
    uint64_t m_seenReparents = ~uint64_t{0};        // GameObject::reparentCount() at the last Sync
    uint64_t m_jointsBodiesVersion = ~uint64_t{0};  // the scene's bodies version at the last SyncJoints
};

}  // namespace vx
