#pragma once
// The bridge between the world's objects and a Bullet dynamics world.
//
// Add one to an App (`app.AddModule(std::make_unique<PhysicsModule>())`). In every physics step
// (after every FixedUpdate) it
//   1. brings the simulation up to date with the world: creates bodies, colliders and joints
//      that became enabled, removes those that went, rebuilds changed shapes, and teleports
//      bodies and static colliders whose transforms game code moved (velocity kept);
//   2. applies the step's forces, kinematic moves and velocity requests;
//   3. steps Bullet exactly once by dt (no substeps, so runs are repeatable bit for bit);
//   4. puts frozen coordinates back exactly and writes body poses to the transforms, parents
//      before children;
//   5. delivers trigger callbacks, then collision callbacks: exits, then enters, then stays.
// Creation and removal requested during callbacks take effect at the next step (removals at
// once, with their exits delivered after the current batch).
//
// A scene load starts a fresh Bullet world: nothing is reported for the unloaded scene, and the
// bodies of objects that survive the load are rebuilt in the new world.
//
// Sleeping: a body at rest falls asleep after about two seconds; its contacts are kept as they
// were, so stay goes on being reported and no exit is sent until it wakes and separates.
//
// The work is split by phase: BulletWorld (the Bullet objects and the collision filter),
// PhysicsScene (the records of the world's physics components), BodyBuilder (shapes, mass,
// bodies, joints), PhysicsSync (requests in, poses out) and ContactEvents (gather, then
// dispatch); this module owns them and runs them in order.

#include <cstdint>
#include <memory>

#include "engine/MathUtil.h"

#include "engine/EngineModule.h"
#include "engine/World.h"
#include "engine/physics/PhysicsInternals.h"

namespace vx {

struct RaycastHit;

class PhysicsInternals::PhysicsModule final : public EngineModule, public WorldListener {
public:
    PhysicsModule();
    ~PhysicsModule() override;

    /// The module of the current run, or null.
    static PhysicsModule* Current();

    void OnStart(App& app) override;
    void OnPhysicsStep(float dt) override;
    void OnSceneUnloading() override;
    void OnSceneLoaded(int index) override;

    void OnComponentEnabled(Component& c) override;
    void OnComponentDisabled(Component& c) override;
    void OnComponentDestroyed(Component& c) override;

    /// Brings the simulation up to date with the world without stepping (ray casts do this).
    void Sync();
    /// Whether each step times Bullet's own stepping (off by default: the thread clock is a
    /// system call on each side of every step; benchmarks switch it on).
    void MeasureBulletTime(bool on);
    /// Wall-clock seconds spent inside Bullet's own stepping so far in this run, while measured.
    double bulletSeconds() const;
    /// The same in CPU time of the stepping thread (0 where the platform has no thread clock).
    double bulletCpuSeconds() const;
    /// The steps timed so far: each read the wall clock and the thread clock twice.
    uint64_t measuredSteps() const;
    /// Reads the clocks once in the order and number that a timed step does, and nothing else:
    /// a benchmark times a run of these to take the cost of its own clock reads out.
    static void ReadClocksAsAStepDoes();
    /// Bodies, static colliders and joints in the simulation (for tests and the developer menu).
    int bodyCount() const;
    int staticColliderCount() const;
    int jointCount() const;

    /// The nearest hit along a ray of `distance` metres (see Physics::Raycast). Brings the
    /// simulation up to date first unless a ray cast of the current batch did, or the outermost
    /// batch reads the simulation as stepped.
    bool Raycast(const Vec3& origin, const Vec3& direction, float distance, RaycastHit& hit, int layerMask,
                 bool hitTriggers);
    void BeginRaycastBatch(bool sync = true);
    void EndRaycastBatch();
    /// The gravity setting changed: it goes to the bodies.
    void OnGravityChanged();
    /// True while contact callbacks are being delivered.
    bool dispatching() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace vx
