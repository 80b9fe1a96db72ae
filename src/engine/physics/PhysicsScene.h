#pragma once
// The physics module's records of one run: which colliders, bodies and joints the world has,
// which body each collider belongs to, and the Bullet objects built for them (PhysicsEntries).
// Components come and go through Add and Remove; the body builder and the sync fill and read
// the records; what leaves takes its Bullet objects out of the world at once.

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/PhysicsInternals.h"

namespace vx {

class BulletWorld;
class Component;

class PhysicsInternals::PhysicsScene {
public:
    explicit PhysicsScene(BulletWorld& world) : m_world(world) {}
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    /// Called with a collider's id before it leaves the simulation (its contacts end).
    void SetColliderLeaving(std::function<void(uint64_t colliderId)> leaving) {
        m_leaving = std::move(leaving);
    }

    /// A collider, body or joint that became active and enabled; other components are ignored.
    void Add(Component& c);
    /// One that went (disabled or destroyed).
    void Remove(Component& c);

    ColliderEntry* Find(const Collider* c) const;
    BodyEntry* FindBody(const Rigidbody* rb);
    /// The body on exactly this object, or null.
    BodyEntry* BodyOn(const GameObject* object) const;
    /// The nearest body on this object or above it; fills `chain` with the object and its
    /// ancestors when given.
    BodyEntry* FindBodyFor(GameObject& object, std::vector<GameObject*>* chain) const;

    std::map<uint64_t, ColliderEntry>& colliders() { return m_colliders; }
    std::map<uint64_t, BodyEntry>& bodies() { return m_bodies; }
    std::map<uint64_t, JointEntry>& joints() { return m_joints; }
    const std::map<uint64_t, ColliderEntry>& colliders() const { return m_colliders; }
    const std::map<uint64_t, BodyEntry>& bodies() const { return m_bodies; }
    const std::map<uint64_t, JointEntry>& joints() const { return m_joints; }

    /// Takes a joint's constraint out of the world and drops it.
    void RemoveJointConstraint(JointEntry& je);
    /// The world goes: every Bullet object is dropped, the records stay to be built again (bodies
    /// keep their velocities for that).
    void ReleaseBulletObjects();
    /// Components may outlive the module: they must not point at Bullet objects that go.
    void ForgetNativeHandles();

    /// Counts the colliders' coming and going: a list of the records taken when it had a value
    /// holds as long as it keeps it.
    uint64_t colliderSetVersion() const { return m_colliderSetVersion; }
    /// Counts the changes that can change which body record a joint finds on either side: a
    /// body coming, going, rebuilt or leaving the simulation.
    uint64_t bodiesVersion() const { return m_bodiesVersion; }
    void BodiesChanged() { ++m_bodiesVersion; }

    /// Which collider belongs to which body must be worked out again.
    bool attachDirty() const { return m_attachDirty; }
    void SetAttachDirty(bool dirty) { m_attachDirty = dirty; }
    /// The parents-before-children order of the bodies must be worked out again.
    bool orderDirty() const { return m_orderDirty; }
    void SetOrderDirty(bool dirty) { m_orderDirty = dirty; }

private:
    void RemoveCollider(ColliderEntry& ce);
    void RemoveBody(BodyEntry& be);

    BulletWorld& m_world;
    std::function<void(uint64_t)> m_leaving;
    std::map<uint64_t, ColliderEntry> m_colliders;
    std::map<uint64_t, BodyEntry> m_bodies;
    std::map<uint64_t, JointEntry> m_joints;
    std::unordered_map<const Collider*, ColliderEntry*> m_colliderIndex;
    std::unordered_map<const GameObject*, BodyEntry*> m_bodyByObject;
    uint64_t m_colliderSetVersion = 0;
    uint64_t m_bodiesVersion = 0;
    bool m_attachDirty = true;
    bool m_orderDirty = true;
};

}  // namespace vx
