/*
 * Owns the parts that mirror the world's physics components in Bullet and drives them from engine
 * callbacks. Starting up registers a world listener, creates the Bullet world and records the
 * components already active; later changes arrive through the listener calls. A step runs sync,
 * requests, Bullet, write-back and contact dispatch in that order, since each phase works on what
 * the one before it left. Ray casts share the same sync, and a batch counter decides whether it
 * runs. A scene load destroys the Bullet objects but keeps the records.
 */
#include "engine/physics/PhysicsModule.h"

#include <chrono>
#include <ctime>

#include "engine/App.h"
#include "engine/Assert.h"
#include "engine/GameObject.h"
#include "engine/physics/BodyBuilder.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactEvents.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsSync.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

namespace {

// CPU time of the calling thread in nanoseconds, for the benchmarks' cost of a step.
int64_t ThreadCpuNanoseconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID) && !defined(__EMSCRIPTEN__)
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Widened before the multiplication, as 3 s in nanoseconds would overflow a 32-bit time_t. 3 s
    // and 5 ns give 3000000005.
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
#else
    return 0;
#endif
}

}  // namespace

using bt::FromBt;
using bt::ToBt;

namespace {

/// The nearest hit whose collider passes the layer mask (and the trigger switch).
class NearestHit final : public btCollisionWorld::RayResultCallback {
public:
    NearestHit(int mask, bool triggers) : m_mask(mask), m_triggers(triggers) {}

    // Lets each broadphase proxy through, because the layer belongs to the collider's object and
    // is tested per hit in addSingleResult.
    bool needsCollision(btBroadphaseProxy*) const override { return true; }

    // Bullet takes the returned fraction as the new limit of the ray. Returning the unchanged
    // m_closestHitFraction rejects a hit without shortening the ray, so a collider behind a
    // filtered one is still found.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape Bullet puts the child's index in m_triangleIndex; -1 means that no
        // shape info came with the hit.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = ContactEvents::Resolve(r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        // The `& 31` keeps the shift within the 32 bits of an int. Layer 2 tests the bit of value
        // 4, which the default mask has cleared.
        if (!(m_mask & (1 << (c->gameObject().layer() & 31)))) return m_closestHitFraction;
        if (c->isTrigger() && !m_triggers) return m_closestHitFraction;
        // On equal fractions the first collider found stays. The limit starts at 1, so a hit
        // exactly at the ray's end is not taken.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        // A normal is a direction, so a local one is turned by the object's basis and not moved by
        // its position.
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};

private:
    int m_mask;
    bool m_triggers;
};

}  // namespace

// The order of the first five members matters: each takes references to ones declared above it,
// and destruction in reverse lets `world` outlive its users.
struct PhysicsModule::Parts {
    BulletWorld world;
    PhysicsScene scene{world};
    BodyBuilder builder{world, scene};
    PhysicsSync sync{world, scene, builder};
    ContactEvents contacts{world, scene};

    App* app = nullptr;
    uint64_t steps = 0;
    std::chrono::steady_clock::duration bulletTime{};
    int64_t bulletCpuNanoseconds = 0;
    bool measureBullet = false;
    uint64_t measuredSteps = 0;
    int raycastBatches = 0;    // live RaycastBatch scopes
    bool batchSynced = false;  // a ray cast of the current batch has synced already

    // The scene goes first because it takes its objects out of the Bullet world, which must still
    // exist for that.
    void DestroyWorld() {
        // Every Bullet object goes; the records stay and are built again in the next world.
        scene.ReleaseBulletObjects();
        contacts.Clear();
        world.Destroy();
    }
};

PhysicsModule::PhysicsModule() : m_parts(std::make_unique<Parts>()) {
    // The scene calls this before it erases the collider's record, so the pairs are ended while
    // the id can still be looked up.
    m_parts->scene.SetColliderLeaving([this](uint64_t id) { m_parts->contacts.EndPairsOf(id); });
}

PhysicsModule::~PhysicsModule() {
    // Unregistered first, so that no component event reaches the parts while they are torn down.
    // `app` is null if OnStart never ran.
    if (m_parts->app) m_parts->app->world().RemoveListener(this);
    m_parts->scene.ForgetNativeHandles();
    m_parts->DestroyWorld();
}

PhysicsModule* PhysicsModule::Current() {
    App* app = App::Current();
    return app ? app->GetModule<PhysicsModule>() : nullptr;
}

void PhysicsModule::OnStart(App& app) {
    m_parts->app = &app;
    app.world().AddListener(this);
    m_parts->world.Create();
    // Components enabled before the listener was added are picked up here.
    for (Component* c : app.world().AllComponents())
        if (c->isActiveAndEnabled()) m_parts->scene.Add(*c);
}

void PhysicsModule::OnPhysicsStep(float dt) {
    Parts& p = *m_parts;
    p.sync.Sync();
    p.sync.ApplyRequests();
    if (p.measureBullet) {
        // The thread clock is read inside the wall clock's pair, so the wall time includes those
        // reads; ReadClocksAsAStepDoes repeats this order to measure them.
        const auto before = std::chrono::steady_clock::now();
        const int64_t cpuBefore = ThreadCpuNanoseconds();
        p.world.world().stepSimulation(dt, 0, dt);
        p.bulletCpuNanoseconds += ThreadCpuNanoseconds() - cpuBefore;
        p.bulletTime += std::chrono::steady_clock::now() - before;
        p.measuredSteps += 1;
    } else {
        // With a maximum of 0 substeps Bullet takes `dt` as one variable step and carries no
        // leftover time into the next call.
        p.world.world().stepSimulation(dt, 0, dt);
    }
    p.steps += 1;
    p.sync.ApplySleepDelays();
    // Done before the dispatch, so that contact callbacks read transforms as this step left them.
    p.sync.WriteBack();
    p.contacts.GatherAndDispatch();
}

void PhysicsModule::OnSceneUnloading() {
    // Stays set until OnSceneLoaded, across the component removals that come with an unload.
    m_parts->contacts.SetUnloading(true);
}

void PhysicsModule::OnSceneLoaded(int) {
    // A fresh Bullet world for every scene, so that a replayed level runs the same.
    m_parts->contacts.SetUnloading(false);
    m_parts->DestroyWorld();
    m_parts->world.Create();
}

void PhysicsModule::OnComponentEnabled(Component& c) {
    // Bullet's world is being walked for callbacks: a body or collider must come in a later
    // frame (or from Update), not from inside a contact callback.
    VX_ASSERT(!m_parts->contacts.dispatching() ||
                  !(dynamic_cast<Collider*>(&c) || dynamic_cast<Rigidbody*>(&c) || dynamic_cast<Joint*>(&c)),
              "a physics component was added or enabled during contact dispatch on '" +
                  c.gameObject().Path() + "'");
    m_parts->scene.Add(c);
}
void PhysicsModule::OnComponentDisabled(Component& c) {
    m_parts->scene.Remove(c);
}
void PhysicsModule::OnComponentDestroyed(Component& c) {
    // If OnComponentDisabled came before, no record is left and Remove returns without doing
    // anything.
    m_parts->scene.Remove(c);
}

void PhysicsModule::Sync() {
    m_parts->sync.Sync();
}
void PhysicsModule::MeasureBulletTime(bool on) {
    m_parts->measureBullet = on;
}

double PhysicsModule::bulletSeconds() const {
    return std::chrono::duration<double>(m_parts->bulletTime).count();
}
uint64_t PhysicsModule::measuredSteps() const {
    return m_parts->measuredSteps;
}

// The sums go into statics just as a step adds to its totals, so the cost of the additions is
// measured too; the module's own totals are not touched.
void PhysicsModule::ReadClocksAsAStepDoes() {
    static std::chrono::steady_clock::duration s_sink{};
    static int64_t s_cpuSink = 0;
    const auto before = std::chrono::steady_clock::now();
    const int64_t cpuBefore = ThreadCpuNanoseconds();
    s_cpuSink += ThreadCpuNanoseconds() - cpuBefore;
    s_sink += std::chrono::steady_clock::now() - before;
}

double PhysicsModule::bulletCpuSeconds() const {
    return static_cast<double>(m_parts->bulletCpuNanoseconds) * 1e-9;
}
// A record alone does not count: a body waiting to be built has inWorld false.
int PhysicsModule::bodyCount() const {
    int n = 0;
    for (auto& [id, be] : m_parts->scene.bodies())
        n += be.inWorld ? 1 : 0;
    return n;
}
// A trigger on a body also has an object of its own, so it is the missing body that marks a
// collider as static.
int PhysicsModule::staticColliderCount() const {
    int n = 0;
    for (auto& [id, ce] : m_parts->scene.colliders())
        n += (!ce.body && ce.object) ? 1 : 0;
    return n;
}
int PhysicsModule::jointCount() const {
    int n = 0;
    for (auto& [id, je] : m_parts->scene.joints())
        n += je.inWorld ? 1 : 0;
    return n;
}
bool PhysicsModule::dispatching() const {
    return m_parts->contacts.dispatching();
}

bool PhysicsModule::Raycast(const Vec3& origin, const Vec3& direction, float distance, RaycastHit& hit,
                            int layerMask, bool hitTriggers) {
    Parts& p = *m_parts;
    // With three casts in one Synced batch, the first syncs and sets batchSynced, and the other
    // two skip the sync. Outside a batch the flag stays false and each cast syncs.
    if (p.raycastBatches == 0 || !p.batchSynced) {
        p.sync.Sync();
        p.batchSynced = p.raycastBatches > 0;
    }
    if (!p.world.exists()) return false;
    btVector3 from = ToBt(origin), to = ToBt(origin + direction * distance);
    NearestHit cb(layerMask, hitTriggers);
    p.world.world().rayTest(from, to, cb);
    if (!cb.collider) return false;
    hit.collider = cb.collider;
    // The fraction is relative to the whole ray: 0.25 of a 40 m ray is a hit at 10 m. This needs
    // `direction` to have length 1.
    hit.distance = cb.m_closestHitFraction * distance;
    hit.point = origin + direction * hit.distance;
    hit.normal = math::Normalized(FromBt(cb.normal));
    // The body may sit on an ancestor of the collider's object, so it is taken from the record.
    ColliderEntry* ce = p.scene.Find(cb.collider);
    hit.rigidbody = ce && ce->body ? ce->body->rb : nullptr;
    hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &cb.collider->transform();
    return true;
}

// Batches nest by count and the outermost one sets the mode: an AsStepped batch opened inside a
// Synced one changes nothing.
void PhysicsModule::BeginRaycastBatch(bool sync) {
    // An outer batch that reads the simulation as stepped counts as synced already.
    if (++m_parts->raycastBatches == 1 && !sync) m_parts->batchSynced = true;
}

void PhysicsModule::EndRaycastBatch() {
    // A batch opened while no module was current has counted nothing, yet may end here; the first
    // test keeps the count from going below 0.
    if (m_parts->raycastBatches > 0 && --m_parts->raycastBatches == 0) m_parts->batchSynced = false;
}

void PhysicsModule::OnGravityChanged() {
    Parts& p = *m_parts;
    // The setting is stored by then, so without a world there is nothing to update.
    if (!p.world.exists()) return;
    p.world.world().setGravity(ToBt(PhysicsSettings::gravity()));
    for (auto& [id, be] : p.scene.bodies())
        if (be.body && be.rb->useGravity() && !be.kinematic) be.body->activate(true);
}

}  // namespace vx
