#pragma once
// The physics module's bookkeeping between the world's components and Bullet's objects.
// Private to the physics folder.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/MathUtil.h"
#include "engine/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

class App;
class GameObject;
struct BodyEntry;

/// Which side a Bullet collision object's user pointer refers to.
enum class NativeKind : int { None = 0, Body = 1, Collider = 2 };

struct ColliderEntry {
    Collider* collider = nullptr;
    uint64_t id = 0;
    BodyEntry* body = nullptr;       // null: static
    std::vector<GameObject*> chain;  // the collider's object and its ancestors
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;             // own object: static colliders and all triggers
    int childIndex = -1;                                   // in the body's compound shape
    btTransform localInBody = btTransform::getIdentity();  // triggers on a body: pose in its frame
    Vec3 placedPosition{0.0f};  // static: the object pose the collider was placed at
    Quat placedRotation = math::Identity();
    float volume = 0;
    float minHalfExtent = 0;
    bool built = false;
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    uint64_t id = 0;
    std::vector<GameObject*> chain;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;  // when the shape is not a single own collider
    std::vector<ColliderEntry*> solids, triggers;
    Vec3 com{0.0f};                           // centre of mass in the object's rotated frame, metres
    btVector3 unitInertia{0.1f, 0.1f, 0.1f};  // local inertia of the shape for mass 1
    float minHalfExtent = 0.5f;
    Vec3 writtenPosition{0.0f};  // the object pose after the last write-back or build
    Quat writtenRotation = math::Identity();
    btTransform preStep = btTransform::getIdentity();
    bool inWorld = false;
    bool needsRebuild = true;
    bool kinematic = false;
};

struct JointEntry {
    Joint* joint = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyEntry* a = nullptr;
    BodyEntry* b = nullptr;
    bool inWorld = false;
    bool warned = false;
};

/// A touching or overlapping pair of colliders, lower instance id first.
struct PairKey {
    uint64_t a = 0, b = 0;
    auto operator<=>(const PairKey&) const = default;
};

struct PairState {
    Ref<Collider> a, b;
    bool trigger = false;
};

struct GatheredPoint {
    Vec3 onA{0.0f}, onB{0.0f};
    Vec3 normalOnA{0.0f};  // pushes A away from B
    float distance = 0;
    float impulse = 0;
};

struct GatheredPair {
    Collider* a = nullptr;
    Collider* b = nullptr;
    std::vector<GatheredPoint> points;
};

/// Bullet's world, with a look at the contacts that CCD predicted (not real touches).
class VxDynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    bool IsPredictive(const btPersistentManifold* m) const {
        for (int i = 0; i < m_predictiveManifolds.size(); ++i)
            if (m_predictiveManifolds[i] == m) return true;
        return false;
    }
};

struct PhysicsInternals {
    PhysicsInternals();
    ~PhysicsInternals();

    App* app = nullptr;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<VxDynamicsWorld> world;

    std::map<uint64_t, ColliderEntry> colliders;
    std::map<uint64_t, BodyEntry> bodies;
    std::map<uint64_t, JointEntry> joints;
    std::unordered_map<const Collider*, ColliderEntry*> colliderIndex;
    std::unordered_map<const GameObject*, BodyEntry*> bodyByObject;
    std::vector<BodyEntry*> order;  // parents before children

    std::map<PairKey, PairState> touching;
    std::vector<PairState> deferredExits;

    uint64_t steps = 0;
    std::chrono::steady_clock::duration bulletTime{};
    bool attachDirty = true;
    bool ignoreDirty = false;  // a Bullet body was created: ignored pairs are applied again
    bool orderDirty = true;
    bool unloading = false;
    bool dispatching = false;
    int raycastBatches = 0;    // live RaycastBatch scopes
    bool batchSynced = false;  // a ray cast of the current batch has synced already

    // World lifetime.
    void CreateWorld();
    void DestroyWorld();

    // Components coming and going.
    void AddComponent(Component& c);
    void RemoveComponent(Component& c);
    void RemoveCollider(ColliderEntry& ce);
    void RemoveBody(BodyEntry& be);
    void RemoveJointConstraint(JointEntry& je);
    void QueueExits(uint64_t colliderId);

    // Bringing Bullet up to date.
    void Sync();
    void Reattach();
    void RebuildBody(BodyEntry& be);
    void BuildStatic(ColliderEntry& ce);
    void ApplyProps(BodyEntry& be);
    void SyncJoints();
    void CreateJoint(JointEntry& je);
    void SyncIgnoredPairs();
    void SyncPoses();
    void ApplySleepDelays();
    void ApplyRequests(float dt);
    void WriteBack();
    void PlaceTriggers(BodyEntry& be);
    void RebuildOrder();

    // Contacts.
    Collider* Resolve(const btCollisionObject* object, int childIndex) const;
    void GatherAndDispatch();
    void DeliverDeferredExits();

    BodyEntry* FindBodyFor(GameObject& object, std::vector<GameObject*>* chain);
    btTransform BodyTransformFor(const BodyEntry& be, const Vec3& position, const Quat& rotation) const;
};

/// The physics module of the current run's internals, or null.
PhysicsInternals* CurrentPhysics();

}  // namespace vx
