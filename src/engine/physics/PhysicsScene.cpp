/*
 * Keeps a record for each collider, body and joint handed to it, and undoes their Bullet side when
 * they go. Adding makes the record and raises dirty flags and version counters; no Bullet object
 * is built here. Records point at one another (collider to body, body to colliders, joint to both
 * bodies), so a removal cuts those links and takes the object out of the world before it erases
 * the record. Releasing the Bullet objects keeps the records, marked to be built again.
 */
#include "engine/physics/PhysicsScene.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

void PhysicsScene::Add(Component& c) {
    if (auto* col = dynamic_cast<Collider*>(&c)) {
        if (m_colliderIndex.count(col)) return;
        auto& ce = m_colliders[col->InstanceId()];
        ce.collider = col;
        ce.id = col->InstanceId();
        // The index holds the record's address, so m_colliders must be a container that does not
        // move its elements when others come or go.
        m_colliderIndex[col] = &ce;
        ++m_colliderSetVersion;
        m_attachDirty = true;
    } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
        if (m_bodies.count(rb->InstanceId())) return;
        auto& be = m_bodies[rb->InstanceId()];
        be.rb = rb;
        be.id = rb->InstanceId();
        m_bodyByObject[&rb->gameObject()] = &be;
        ++m_bodiesVersion;
        // A new body can claim colliders on its own object and on those below it, so existing
        // attachments are stale too.
        m_attachDirty = true;
        m_orderDirty = true;
    } else if (auto* j = dynamic_cast<Joint*>(&c)) {
        // Adding a joint twice finds the same record and fills in the same values.
        auto& je = m_joints[j->InstanceId()];
        je.joint = j;
        je.id = j->InstanceId();
        ++m_bodiesVersion;
    }
}

void PhysicsScene::Remove(Component& c) {
    if (auto* col = dynamic_cast<Collider*>(&c)) {
        auto it = m_colliderIndex.find(col);
        if (it == m_colliderIndex.end()) return;
        RemoveCollider(*it->second);
    } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
        auto it = m_bodies.find(rb->InstanceId());
        if (it == m_bodies.end() || it->second.rb != rb) return;
        RemoveBody(it->second);
    } else if (auto* j = dynamic_cast<Joint*>(&c)) {
        auto it = m_joints.find(j->InstanceId());
        if (it == m_joints.end()) return;
        // Bullet holds a plain pointer to the constraint, so it must leave the world before the
        // record that owns it is erased.
        RemoveJointConstraint(it->second);
        m_joints.erase(it);
    }
}

ColliderEntry* PhysicsScene::Find(const Collider* c) const {
    auto it = m_colliderIndex.find(c);
    return it != m_colliderIndex.end() ? it->second : nullptr;
}

BodyEntry* PhysicsScene::FindBody(const Rigidbody* rb) {
    if (!rb) return nullptr;
    auto it = m_bodies.find(rb->InstanceId());
    return it != m_bodies.end() && it->second.rb == rb ? &it->second : nullptr;
}

BodyEntry* PhysicsScene::BodyOn(const GameObject* object) const {
    auto it = m_bodyByObject.find(object);
    return it != m_bodyByObject.end() ? it->second : nullptr;
}

// The nearest body wins: with one on the parent and one on the grandparent, the parent's is
// returned. The walk still goes on to the root, because `chain` takes in the object and its
// ancestors.
BodyEntry* PhysicsScene::FindBodyFor(GameObject& object, std::vector<GameObject*>* chain) const {
    if (chain) chain->clear();
    BodyEntry* found = nullptr;
    for (GameObject* go = &object; go; go = go->parentObject()) {
        if (chain) chain->push_back(go);
        if (!found) found = BodyOn(go);
    }
    return found;
}

void PhysicsScene::RemoveCollider(ColliderEntry& ce) {
    if (m_leaving) m_leaving(ce.id);
    btDiscreteDynamicsWorld* world = m_world.exists() ? &m_world.world() : nullptr;
    if (ce.object && world) world->removeCollisionObject(ce.object.get());
    ce.object.reset();
    if (BodyEntry* be = ce.body) {
        std::erase(be->solids, &ce);
        std::erase(be->triggers, &ce);
        be->needsRebuild = true;
    }
    // The shape may still be a child of its body's compound until that body is rebuilt: the
    // compound lets go of it before the record (and the shape with it) is erased below.
    if (ce.body && ce.body->compound && ce.shape) {
        btCompoundShape* compound = ce.body->compound.get();
        // Runs from the end because Bullet fills a removed child's slot with the last child, which
        // has then been checked already.
        for (int i = compound->getNumChildShapes() - 1; i >= 0; --i)
            if (compound->getChildShape(i) == ce.shape.get()) compound->removeChildShapeByIndex(i);
        // Indices of the other children moved: the body is rebuilt before the next step.
    } else if (ce.body && ce.body->body && ce.body->body->getCollisionShape() == ce.shape.get()) {
        // The body's only shape: leave the body out of the world until it is rebuilt.
        if (ce.body->inWorld && world) world->removeRigidBody(ce.body->body.get());
        ce.body->inWorld = false;
        ++m_bodiesVersion;
        // The body needs some shape until its rebuild. The static one outlives the collider's
        // shape, which is freed with the record below.
        static btEmptyShape s_empty;
        ce.body->body->setCollisionShape(&s_empty);
    }
    m_colliderIndex.erase(ce.collider);
    ++m_colliderSetVersion;
    // This destroys `ce` and its shape, so the index entry and the body's lists have to be cleared
    // before it.
    m_colliders.erase(ce.id);
}

void PhysicsScene::RemoveBody(BodyEntry& be) {
    btDiscreteDynamicsWorld* world = m_world.exists() ? &m_world.world() : nullptr;
    // Constraints point at the bodies they join, so they go first. The joint records stay, with
    // both body links null.
    for (auto& [id, je] : m_joints)
        if (je.a == &be || je.b == &be) RemoveJointConstraint(je);
    for (auto& [id, ce] : m_colliders) {
        if (ce.body != &be) continue;
        if (ce.object && world) world->removeCollisionObject(ce.object.get());
        // A Bullet object keeps its owner for life, so a trigger that rode on this body cannot
        // take its object along to another.
        ce.object.reset();
        ce.body = nullptr;
        ce.built = false;
    }
    if (be.body) {
        // Read while the Bullet body still exists; the component carries the velocities on as
        // pending ones.
        be.rb->m_pendingVelocity = bt::FromBt(be.body->getLinearVelocity());
        be.rb->m_pendingAngularVelocity = bt::FromBt(be.body->getAngularVelocity());
        if (be.inWorld && world) world->removeRigidBody(be.body.get());
        // A Bullet body lists the objects it ignores as plain pointers, so the others must drop
        // this one before it is freed.
        for (auto& [otherId, other] : m_bodies)
            if (other.body && &other != &be && !other.body->checkCollideWithOverride(be.body.get()))
                other.body->setIgnoreCollisionCheck(be.body.get(), false);
    }
    // A body's own contacts end with it; its colliders become static or join a body above and
    // start anew.
    if (m_leaving) {
        for (ColliderEntry* ce : be.solids)
            m_leaving(ce->id);
        for (ColliderEntry* ce : be.triggers)
            m_leaving(ce->id);
    }
    be.rb->m_native = nullptr;
    m_bodyByObject.erase(&be.rb->gameObject());
    ++m_bodiesVersion;
    m_attachDirty = true;
    m_orderDirty = true;
    // `be` ends here; the joints, colliders, object index and component handle that referred to it
    // were cut above.
    m_bodies.erase(be.id);
}

// Keeps the record, so that the constraint can be built again. Without a constraint it just resets
// the links.
void PhysicsScene::RemoveJointConstraint(JointEntry& je) {
    if (je.constraint && je.inWorld && m_world.exists())
        m_world.world().removeConstraint(je.constraint.get());
    je.inWorld = false;
    je.constraint.reset();
    je.a = je.b = nullptr;
    if (je.joint) je.joint->m_native = nullptr;
}

// Goes from user to used: constraints point at bodies and bodies at shapes, so joints are released
// first and collider shapes last.
void PhysicsScene::ReleaseBulletObjects() {
    btDiscreteDynamicsWorld* world = m_world.exists() ? &m_world.world() : nullptr;
    for (auto& [id, je] : m_joints)
        RemoveJointConstraint(je);
    for (auto& [id, be] : m_bodies) {
        if (be.body) {
            // Saved on the component, so that a body which survives a scene load keeps its motion
            // when it is built in the next world.
            be.rb->m_pendingVelocity = bt::FromBt(be.body->getLinearVelocity());
            be.rb->m_pendingAngularVelocity = bt::FromBt(be.body->getAngularVelocity());
            if (be.inWorld && world) world->removeRigidBody(be.body.get());
        }
        be.inWorld = false;
        be.rb->m_native = nullptr;
        be.body.reset();
        be.compound.reset();
        be.needsRebuild = true;
    }
    for (auto& [id, ce] : m_colliders) {
        if (ce.object && world) world->removeCollisionObject(ce.object.get());
        ce.object.reset();
        ce.shape.reset();
        ce.built = false;
    }
    ++m_bodiesVersion;
    m_attachDirty = true;
}

// Clears the components' pointers and nothing else; the Bullet objects stay until
// ReleaseBulletObjects.
void PhysicsScene::ForgetNativeHandles() {
    for (auto& [id, be] : m_bodies)
        be.rb->m_native = nullptr;
    for (auto& [id, je] : m_joints)
        je.joint->m_native = nullptr;
}

}  // namespace vx
