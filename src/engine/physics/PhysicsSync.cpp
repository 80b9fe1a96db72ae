/*
 * Carries changes between game objects and Bullet around each step. Sync goes from structure to
 * pose: it settles which collider belongs to which body, orders the bodies, rebuilds what is
 * dirty, then updates ignored pairs, joints and moved transforms, each stage using the objects
 * left by the one before. ApplyRequests hands over gathered forces and moves, and after the step
 * WriteBack puts the poses into the transforms. Both directions share the written pose and version
 * in the body entries: WriteBack records them, and SyncPoses takes a difference as a move by game
 * code.
 */
#include "engine/physics/PhysicsSync.h"

#include <algorithm>
#include <cstring>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/BodyBuilder.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

using bt::FromBt;
using bt::ToBt;

namespace {

// Both ends are checked: for a stored chain of [arm, robot], a new parent above robot fails at i =
// 2 because the list is over, and an arm cut loose ends the walk at i = 1, which is not the size
// of 2.
bool ChainMatches(GameObject& object, const std::vector<GameObject*>& chain) {
    size_t i = 0;
    for (GameObject* go = &object; go; go = go->parentObject(), ++i)
        if (i >= chain.size() || chain[i] != go) return false;
    return i == chain.size();
}

}  // namespace

// Finds each collider's body again and refreshes the stored chains, on which ChainMatches and
// RebuildOrder rest. A collider that passes from one body to another marks both for a rebuild.
void PhysicsSync::Reattach() {
    for (auto& [id, be] : m_scene.bodies()) {
        m_scene.FindBodyFor(be.rb->gameObject(), &be.chain);
    }
    for (auto& [id, ce] : m_scene.colliders()) {
        BodyEntry* nb = m_scene.FindBodyFor(ce.collider->gameObject(), &ce.chain);
        if (nb == ce.body && ce.built) continue;
        if (ce.object) m_world.world().removeCollisionObject(ce.object.get());
        ce.object.reset();
        if (ce.body) {
            std::erase(ce.body->solids, &ce);
            std::erase(ce.body->triggers, &ce);
            ce.body->needsRebuild = true;
        }
        if (nb) nb->needsRebuild = true;
        ce.body = nb;
        ce.built = false;
    }
    m_scene.SetAttachDirty(false);
    m_scene.SetOrderDirty(true);
}

void PhysicsSync::RebuildOrder() {
    m_order.clear();
    for (auto& [id, be] : m_scene.bodies())
        m_order.push_back(&be);
    // A chain counts the object and its ancestors, so a parent's is always shorter than its
    // child's: 1 for a root, 3 for a body two levels below. Equal depths keep the order of the
    // scene's map.
    std::stable_sort(m_order.begin(), m_order.end(), [](const BodyEntry* x, const BodyEntry* y) {
        return x->chain.size() < y->chain.size();
    });
    m_scene.SetOrderDirty(false);
}

const std::vector<ColliderEntry*>& PhysicsSync::Colliders() {
    // Map entries do not move when others come or go, so the pointers hold while the version does.
    // It starts at the largest uint64_t value here and at 0 in the scene, which makes the first
    // call fill the list.
    if (m_collidersVersion != m_scene.colliderSetVersion()) {
        m_colliders.clear();
        for (auto& [id, ce] : m_scene.colliders())
            m_colliders.push_back(&ce);
        m_collidersVersion = m_scene.colliderSetVersion();
    }
    return m_colliders;
}

void PhysicsSync::SyncJoints() {
    // A joint in the simulation stays as it is while neither it nor any body changed.
    const bool bodiesSame = m_scene.bodiesVersion() == m_jointsBodiesVersion;
    for (auto& [id, je] : m_scene.joints()) {
        Joint& j = *je.joint;
        // A joint without a constraint is not skipped, so one waiting for its body is tried again
        // on each Sync.
        if (bodiesSame && je.constraint && !j.m_dirty) continue;
        BodyEntry* a = m_scene.BodyOn(&j.gameObject());
        if (a && !a->inWorld) a = nullptr;
        Rigidbody* other = j.connectedBody();
        BodyEntry* b = nullptr;
        bool ready = a != nullptr;
        if (other) {
            b = m_scene.FindBody(other);
            if (b && !b->inWorld) b = nullptr;
            if (!b) ready = false;
        }
        if (!a && !je.warned && !j.gameObject().GetComponent<Rigidbody>()) {
            Debug::LogWarning("Joint on '" + j.gameObject().Path() +
                              "' needs a Rigidbody on the same object");
            je.warned = true;
        }
        // Runs also when the joint cannot be made again yet, so no constraint stays tied to a body
        // that is out of the world.
        if (je.constraint && (!ready || je.a != a || je.b != b || j.m_dirty))
            m_scene.RemoveJointConstraint(je);
        if (!ready || je.constraint) continue;
        if (a == b) {
            if (!je.warned)
                Debug::LogWarning("Joint on '" + j.gameObject().Path() + "' is connected to its own body");
            je.warned = true;
            continue;
        }
        je.a = a;
        je.b = b;
        m_builder.CreateJoint(je);
    }
    m_jointsBodiesVersion = m_scene.bodiesVersion();
}

void PhysicsSync::Sync() {
    if (!m_world.exists()) m_world.Create();
    m_world.world().getSolverInfo().m_numIterations = PhysicsSettings::solverIterations();

    // Re-parenting is noticed by comparing each ancestor chain with the one last seen, when any
    // object has been re-parented since the last look.
    const uint64_t reparents = GameObject::reparentCount();
    // Chains are compared only when the re-parent count moved, and not when attachment is dirty
    // already, as Reattach refreshes them all anyway.
    if (!m_scene.attachDirty() && reparents != m_seenReparents) {
        bool moved = false;
        for (auto& [id, ce] : m_scene.colliders())
            if (!ChainMatches(ce.collider->gameObject(), ce.chain)) {
                moved = true;
                break;
            }
        for (auto& [id, be] : m_scene.bodies())
            if (!moved && !ChainMatches(be.rb->gameObject(), be.chain)) moved = true;
        if (moved) m_scene.SetAttachDirty(true);
    }
    m_seenReparents = reparents;
    if (m_scene.attachDirty()) Reattach();
    if (m_scene.orderDirty()) RebuildOrder();

    for (BodyEntry* be : m_order) {
        bool rebuild = be->needsRebuild || be->rb->m_kindDirty;
        for (ColliderEntry* ce : be->solids)
            rebuild = rebuild || ce->collider->m_shapeDirty;
        for (ColliderEntry* ce : be->triggers)
            rebuild = rebuild || ce->collider->m_shapeDirty;
        if (rebuild) m_builder.RebuildBody(*be);
    }
    for (ColliderEntry* entry : Colliders()) {
        ColliderEntry& ce = *entry;
        if (ce.body) {
            // A collider that turned trigger (or back) moves between the body's lists.
            if (ce.collider->m_shapeDirty) ce.body->needsRebuild = true;
            continue;
        }
        if (!ce.built || ce.collider->m_shapeDirty) m_builder.BuildStatic(ce);
    }
    for (BodyEntry* be : m_order)
        if (be->needsRebuild) m_builder.RebuildBody(*be);
    SyncIgnoredPairs();
    SyncJoints();
    SyncPoses();
}

void PhysicsSync::SyncIgnoredPairs() {
    // New bodies call for a pass even when no list changed, since a fresh Bullet object carries no
    // ignored pairs.
    bool any = m_builder.TakeNewBodies();
    for (BodyEntry* be : m_order)
        any = any || be->rb->m_ignoreDirty;
    if (!any) return;
    for (BodyEntry* be : m_order) {
        if (!be->body) continue;
        Rigidbody& rb = *be->rb;
        std::erase_if(rb.m_ignored, [](const Ref<Rigidbody>& r) { return !r; });
        bool changed = false;
        // Each pair comes up twice, once from either side: Bullet keeps a list per object, and
        // setIgnoreCollisionCheck changes only that of the object it is called on.
        for (BodyEntry* other : m_order) {
            if (other == be || !other->body) continue;
            bool ignore = rb.IsIgnoringCollision(*other->rb);
            // checkCollideWithOverride is false exactly for the pairs already ignored.
            bool ignored = !be->body->checkCollideWithOverride(other->body.get());
            if (ignore == ignored) continue;
            be->body->setIgnoreCollisionCheck(other->body.get(), ignore);
            changed = true;
        }
        // Contacts found before the change are dropped, so the pair starts afresh.
        if (changed && be->inWorld && be->body->getBroadphaseHandle())
            m_world.world().getPairCache()->cleanProxyFromPairs(be->body->getBroadphaseHandle(),
                                                                &m_world.dispatcher());
        rb.m_ignoreDirty = false;
    }
}

void PhysicsSync::ApplySleepDelays() {
    // Bullet lets a body sleep after a fixed time at rest; bodies that may sleep sooner are
    // marked as wanting to once their own delay is over, so their island sleeps as soon as all
    // its bodies want to.
    for (BodyEntry* be : m_order) {
        if (!be->inWorld || be->kinematic) continue;
        btRigidBody& body = *be->body;
        // With Bullet's default of 2 s, a delay of 3 is clamped to 2 and then skipped, which
        // leaves the body to Bullet's own timer; 0.5 goes on to the test.
        float delay = std::clamp(be->rb->m_sleepDelay, 0.0f, static_cast<float>(gDeactivationTime));
        if (delay >= gDeactivationTime) continue;
        int state = body.getActivationState();
        // The time at rest goes back to 0 whenever the body moves faster than its thresholds.
        btScalar rested = body.getDeactivationTime();
        // rested > 0 keeps a delay of 0 from marking a moving body, since 0 >= 0 would hold for
        // it.
        if (state == ACTIVE_TAG && rested > 0 && rested >= delay) body.setActivationState(WANTS_DEACTIVATION);
    }
}

void PhysicsSync::SyncPoses() {
    // Transforms moved by game code since the last write-back: teleport, velocity kept. Only
    // those whose world version changed since are looked at.
    for (BodyEntry* be : m_order) {
        if (!be->inWorld) continue;
        Transform& t = be->rb->transform();
        if (t.worldVersion() == be->writtenVersion) continue;
        be->writtenVersion = t.worldVersion();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (p == be->writtenPosition && q == be->writtenRotation) continue;
        btTransform pose = BodyBuilder::BodyTransformFor(*be, p, q);
        be->body->setWorldTransform(pose);
        // With both transforms equal Bullet sees no travel, so a kinematic body gains no velocity
        // from the jump, unlike one moved in ApplyRequests.
        be->body->setInterpolationWorldTransform(pose);
        if (!be->kinematic) be->body->activate(true);
        m_world.world().updateSingleAabb(be->body.get());
        m_builder.PlaceTriggers(*be);
        be->writtenPosition = p;
        be->writtenRotation = q;
        // Both draw poses jump along; otherwise GetDrawPose would sweep from the old place to the
        // new one.
        be->rb->m_prevPosition = be->rb->m_curPosition = p;
        be->rb->m_prevRotation = be->rb->m_curRotation = q;
    }
    for (ColliderEntry* entry : Colliders()) {
        ColliderEntry& ce = *entry;
        if (ce.body || !ce.object) continue;
        Transform& t = ce.collider->transform();
        if (t.worldVersion() == ce.placedVersion) continue;
        ce.placedVersion = t.worldVersion();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (p == ce.placedPosition && q == ce.placedRotation) continue;
        // The object sits at the collider's centre: with center (0, 1, 0), no rotation and no
        // scale, a transform at (4, 0, 0) puts it at (4, 1, 0).
        ce.object->setWorldTransform(btTransform(ToBt(q), ToBt(t.TransformPoint(ce.collider->center()))));
        m_world.world().updateSingleAabb(ce.object.get());
        ce.placedPosition = p;
        ce.placedRotation = q;
    }
}

void PhysicsSync::ApplyRequests() {
    for (BodyEntry* be : m_order) {
        if (!be->inWorld) continue;
        Rigidbody& rb = *be->rb;
        btRigidBody& body = *be->body;
        if (rb.m_propsDirty) m_builder.ApplyProps(*be);
        if (rb.m_hasMovePosition || rb.m_hasMoveRotation) {
            Vec3 p = rb.m_hasMovePosition ? rb.m_movePosition : be->writtenPosition;
            Quat q = rb.m_hasMoveRotation ? rb.m_moveRotation : be->writtenRotation;
            btTransform pose = BodyBuilder::BodyTransformFor(*be, p, q);
            // A kinematic body travels there during the step (Bullet derives its velocity from
            // the change); a dynamic one is placed there.
            body.setWorldTransform(pose);
            if (!be->kinematic) {
                body.setInterpolationWorldTransform(pose);
                body.activate(true);
            }
            m_world.world().updateSingleAabb(&body);
            m_builder.PlaceTriggers(*be);
            rb.m_hasMovePosition = rb.m_hasMoveRotation = false;
        }
        if (!be->kinematic) {
            bool push = false;
            if (rb.m_force != Vec3(0.0f)) body.applyCentralForce(ToBt(rb.m_force)), push = true;
            if (rb.m_torque != Vec3(0.0f)) body.applyTorque(ToBt(rb.m_torque)), push = true;
            if (rb.m_impulse != Vec3(0.0f)) body.applyCentralImpulse(ToBt(rb.m_impulse)), push = true;
            if (rb.m_angularImpulse != Vec3(0.0f))
                body.applyTorqueImpulse(ToBt(rb.m_angularImpulse)), push = true;
            if (push) body.activate(true);
        }
        // Cleared for kinematic bodies too, so forces gathered meanwhile do not burst out when the
        // body turns dynamic.
        rb.m_force = rb.m_torque = rb.m_impulse = rb.m_angularImpulse = Vec3(0.0f);
        // (Frozen axes are put back from it after the step.)
        if (rb.m_constraints != RigidbodyConstraints::None) be->preStep = body.getWorldTransform();
    }
}

void PhysicsSync::WriteBack() {
    for (BodyEntry* be : m_order) {
        if (!be->inWorld) continue;
        Rigidbody& rb = *be->rb;
        btRigidBody& body = *be->body;
        RigidbodyConstraints c = rb.m_constraints;
        // Parents come first: one written above has already changed this transform's version.
        const bool plain = c == RigidbodyConstraints::None;
        // Skips a body at rest: the same bits in Bullet's pose and no change to the transform
        // since its last write. A moved parent changes the version, so the child is written again
        // and is not carried along.
        if (plain && be->backVersion == rb.transform().worldVersion() &&
            std::memcmp(&body.getWorldTransform(), &be->backPose, sizeof(btTransform)) == 0)
            continue;
        be->backPlain = plain;
        if (c != RigidbodyConstraints::None && !be->kinematic) {
            // Frozen coordinates are put back exactly, so that no solver drift builds up.
            btTransform pose = body.getWorldTransform();
            btVector3 origin = pose.getOrigin();
            btVector3 v = body.getLinearVelocity(), w = body.getAngularVelocity();
            const btVector3& before = be->preStep.getOrigin();
            for (int i = 0; i < 3; ++i) {
                // The shifts give 2, 4, 8 for position x, y, z and 16, 32, 64 for rotation. With 4
                // set, a drift from y = 3 to 3.001 goes back to 3 and v[1] to 0.
                if (HasFlag(c, static_cast<RigidbodyConstraints>(2 << i))) {
                    origin[i] = before[i];
                    v[i] = 0;
                }
                if (HasFlag(c, static_cast<RigidbodyConstraints>(16 << i))) w[i] = 0;
            }
            pose.setOrigin(origin);
            if (HasFlag(c, RigidbodyConstraints::FreezeRotation)) pose.setBasis(be->preStep.getBasis());
            body.setWorldTransform(pose);
            body.setLinearVelocity(v);
            body.setAngularVelocity(w);
        }
        const btTransform& pose = body.getWorldTransform();
        // Frozen coordinates keep the object's own values, so that the round trip through
        // Bullet's matrices cannot make them creep.
        bool rotationFrozen = HasFlag(c, RigidbodyConstraints::FreezeRotation);
        Quat q = rotationFrozen ? be->writtenRotation : BodyBuilder::ObjectRotationFor(*be, pose);
        // Bullet's origin is the centre of mass: with com (0, 1, 0), no turn and an origin of (0,
        // 5, 0), the object is at (0, 4, 0).
        Vec3 p = FromBt(pose.getOrigin()) - q * be->com;
        // A free turn about an offset centre of mass moves the object's own origin: 90 degrees
        // about z turns that example into (1, 5, 0). Old coordinates are therefore kept only with
        // frozen rotation or a zero com.
        if (!be->kinematic && (rotationFrozen || be->com == Vec3(0.0f))) {
            for (int i = 0; i < 3; ++i)
                if (HasFlag(c, static_cast<RigidbodyConstraints>(2 << i))) p[i] = be->writtenPosition[i];
        }
        rb.transform().SetPositionAndRotation(p, q);
        be->backPose = pose;
    }
    // Skipped bodies take part too: one that went from x = 0 to 1 and then rests needs
    // m_prevPosition to reach 1 as well, or it would still be drawn in between.
    for (BodyEntry* be : m_order) {
        if (!be->inWorld) continue;
        Rigidbody& rb = *be->rb;
        // Read back rather than taken from p and q, so rounding through a parent is not mistaken
        // by SyncPoses for a move.
        be->writtenPosition = rb.transform().position();
        be->writtenRotation = rb.transform().rotation();
        be->writtenVersion = rb.transform().worldVersion();
        be->backVersion = be->backPlain ? be->writtenVersion : c_noVersion;
        rb.m_prevPosition = rb.m_curPosition;
        rb.m_prevRotation = rb.m_curRotation;
        rb.m_curPosition = be->writtenPosition;
        rb.m_curRotation = be->writtenRotation;
        m_builder.PlaceTriggers(*be);
    }
}

}  // namespace vx
