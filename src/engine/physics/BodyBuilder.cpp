/*
 * Turns collider, rigidbody and joint records into Bullet objects and puts them in the world. Data
 * runs from transform and collider sizes to shapes with a volume, from the volumes to a centre of
 * mass and unit inertia, and from there to a Bullet body that ApplyProps completes. The entry's
 * com, principal axes and unitInertia are shared state: the pose functions, ApplyProps and the
 * trigger placement read what RebuildBody last stored. Joints come after bodies, since CreateJoint
 * expresses its frames in the poses the bodies already have.
 */
#include "engine/physics/BodyBuilder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

using bt::FromBt;
using bt::ToBt;

namespace {

/// Bullet damping for a drag of `drag` per second, so that one step scales the velocity by
/// max(0, 1 − drag·dt).
btScalar DampingFor(float drag) {
    // Bullet multiplies velocity by (1 − damping)^dt each step, so raising keep to 1/dt here
    // cancels that power. With a step of 0.02 s and a drag of 2, keep is 0.96, 0.96^50 is about
    // 0.13, and the damping is about 0.87.
    const float dt = Time::c_fixedDeltaTime;
    // A negative drag counts as none, and a drag of 1/dt or more gives keep 0, which is damping 1:
    // the body loses its whole velocity in one step.
    float keep = std::max(0.0f, 1.0f - std::max(0.0f, drag) * dt);
    return btScalar(1.0 - std::pow(static_cast<double>(keep), 1.0 / dt));
}

// A shape still owned by the caller, with the volume that weights its share of the mass and the
// half extent that later sizes the continuous-collision sphere.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    float volume = 0;
    float minHalfExtent = 0;
};

float Positive(float value, float minimum, const Collider& c, const char* field) {
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up at
    // the minimum.
    if (!(value >= minimum)) {
        Debug::LogWarning("Collider on '" + c.gameObject().Path() + "': " + field + " " +
                          std::to_string(value) + " is too small; using " + std::to_string(minimum));
        return minimum;
    }
    return value;
}

// Bakes the world scale into the dimensions, because the poses handed to Bullet carry only
// rotation and position. The collider's centre offset is not in the shape; callers place the shape
// at the transformed centre.
BuiltShape BuildShape(const Collider& c) {
    Vec3 s = glm::abs(c.transform().lossyScale());
    BuiltShape out;
    switch (c.shape()) {
        case ColliderShape::Box: {
            Vec3 size = static_cast<const BoxCollider&>(c).size();
            // A mirrored scale or negative size gives the same box as its positive counterpart.
            // Each axis then has its own floor, so a flat box keeps its other two dimensions.
            Vec3 half = glm::abs(size * s) * 0.5f;
            for (int i = 0; i < 3; ++i)
                half[i] = Positive(half[i], 0.0005f, c, "size");
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            float smallest = std::min({half.x, half.y, half.z});
            // The margin lies inside the box's half extents, so it must stay smaller than the
            // thinnest one. A box with a smallest half extent of 0.02 gets a margin of 0.01; from
            // 0.08 upwards it is 0.04.
            box->setMargin(std::min(0.04f, smallest * 0.5f));
            out.volume = 8 * half.x * half.y * half.z;
            out.minHalfExtent = smallest;
            out.shape = std::move(box);
            break;
        }
        case ColliderShape::Sphere: {
            // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 under scale
            // (1, 2, 1) becomes 1.
            float r = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
            r = Positive(r, 0.0005f, c, "radius");
            out.shape = std::make_unique<btSphereShape>(r);
            out.volume = 4.0f / 3.0f * math::c_pi * r * r * r;
            out.minHalfExtent = r;
            break;
        }
        case ColliderShape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            int d = cap.direction();
            if (d < 0 || d > 2) {
                Debug::LogWarning("CapsuleCollider on '" + c.gameObject().Path() + "': direction " +
                                  std::to_string(d) + " is not 0, 1 or 2; using 1 (Y)");
                d = 1;
            }
            // The two remainders pick the axes across the capsule: for d = 2 they are 0 and 1. The
            // scale along d affects only the length.
            float r = cap.radius() * std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
            r = Positive(r, 0.0005f, c, "radius");
            // The collider's height includes both round caps, while Bullet wants the distance
            // between the cap centres. Height 2 with radius 0.5 leaves 1; a height below the
            // diameter leaves 0, which is a sphere.
            float cylinder = std::max(0.0f, cap.height() * s[d] - 2 * r);
            if (d == 0)
                out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (d == 1)
                out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else
                out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            out.volume = math::c_pi * r * r * cylinder + 4.0f / 3.0f * math::c_pi * r * r * r;
            out.minHalfExtent = r;
            break;
        }
    }
    return out;
}

}  // namespace

// The offset com is in world units along the object's rotated axes, so it is turned but not
// scaled. An object at (5, 0, 0) turned 90° about Z with com (0, 1, 0) has its body at (4, 0, 0).
// The principal axes multiply on the right because they are given in the object's frame.
btTransform BodyBuilder::BodyTransformFor(const BodyEntry& be, const Vec3& position, const Quat& rotation) {
    btTransform pose(ToBt(rotation), ToBt(position + rotation * be.com));
    if (be.principalAxes) pose.setBasis(pose.getBasis() * be.principal);
    return pose;
}

// The body's basis is object rotation times principal, and principal is orthonormal, so
// multiplying by its transpose leaves the object's rotation. The position needs a separate step:
// body origin minus this rotation applied to com.
Quat BodyBuilder::ObjectRotationFor(const BodyEntry& be, const btTransform& pose) {
    if (!be.principalAxes) return FromBt(pose.getRotation());
    btQuaternion q;
    (pose.getBasis() * be.principal.transpose()).getRotation(q);
    return FromBt(q);
}

// Takes the body and its joints out of the world, collects its colliders anew, derives shapes,
// mass centre and inertia, then puts everything back. An existing btRigidBody object is reused, so
// pointers and constraint references to it stay valid. The order matters: shapes may be swapped
// only while the body is out of the world, and ApplyProps needs the new inertia, extent and
// solids.
void BodyBuilder::RebuildBody(BodyEntry& be) {
    Rigidbody& rb = *be.rb;
    Transform& t = rb.transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();

    m_scene.BodiesChanged();
    bool existed = be.body != nullptr;
    btVector3 keepV(0, 0, 0), keepW(0, 0, 0);
    std::vector<JointEntry*> readd;
    if (existed) {
        keepV = be.body->getLinearVelocity();
        keepW = be.body->getAngularVelocity();
        // Constraints are taken out but not destroyed. Only those that were in the world are
        // remembered, so a joint that was out stays out.
        for (auto& [id, je] : m_scene.joints()) {
            if ((je.a == &be || je.b == &be) && je.inWorld) {
                m_world.world().removeConstraint(je.constraint.get());
                je.inWorld = false;
                readd.push_back(&je);
            }
        }
        if (be.inWorld) m_world.world().removeRigidBody(be.body.get());
        be.inWorld = false;
    }
    // This walks the old list, before it is cleared below. A collider that has since changed from
    // trigger to solid would otherwise leave its separate object in the world.
    for (ColliderEntry* ce : be.triggers) {
        if (ce->object) m_world.world().removeCollisionObject(ce->object.get());
        ce->object.reset();
    }

    // The colliders of this body: its own object first, then children depth-first.
    be.solids.clear();
    be.triggers.clear();
    for (Transform* tr : t.DepthFirst()) {
        for (Collider* c : tr->gameObject().GetComponents<Collider>()) {
            ColliderEntry* ce = m_scene.Find(c);
            // A collider below this object may belong to another body, and is skipped here. The
            // order of the lists matters later: the first solid supplies the body's material, and
            // the index in solids becomes the child index.
            if (!ce || ce->body != &be) continue;
            (c->isTrigger() ? be.triggers : be.solids).push_back(ce);
        }
    }

    // Shapes (the old ones are released only once the body has let go of them).
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    // Locals are destroyed in reverse order, so the old compound goes before the retired child
    // shapes it points to.
    std::unique_ptr<btCompoundShape> oldCompound = std::move(be.compound);
    Vec3 weighted(0.0f);
    float volume = 0;
    be.minHalfExtent = 0;
    std::vector<Vec3> centers;
    for (ColliderEntry* ce : be.solids) {
        BuiltShape s = BuildShape(*ce->collider);
        if (ce->shape) retired.push_back(std::move(ce->shape));
        ce->shape = std::move(s.shape);
        ce->volume = s.volume;
        ce->minHalfExtent = s.minHalfExtent;
        Vec3 wc = ce->collider->transform().TransformPoint(ce->collider->center());
        centers.push_back(wc);
        // Volume-weighted sum of world centres. Volumes 1 and 3 at x = 0 and x = 4 give 12 / 4, a
        // centre of mass at x = 3.
        weighted += wc * s.volume;
        volume += s.volume;
        be.minHalfExtent =
            be.minHalfExtent == 0 ? s.minHalfExtent : std::min(be.minHalfExtent, s.minHalfExtent);
    }
    // No solid collider set an extent; ApplyProps still needs a positive one for continuous
    // collision.
    if (be.minHalfExtent == 0) be.minHalfExtent = 0.5f;
    // Only the rotation is undone, not the scale, to match BodyTransformFor. Without volume the
    // centre of mass is the object's origin.
    be.com = volume > 0 ? glm::inverse(q) * (weighted / volume - p) : Vec3(0.0f);
    const Vec3 pb = p + q * be.com;
    const Quat qInv = glm::inverse(q);

    btCollisionShape* shape = nullptr;
    // Inertia is kept for a mass of 1 so that ApplyProps can change the mass without rebuilding
    // shapes. This starting value stays in use for a body with no solids.
    btVector3 unitInertia(0.1f, 0.1f, 0.1f);
    be.principalAxes = false;
    be.principal = btMatrix3x3::getIdentity();
    // With one collider the centre of mass is that collider's centre, and on the same object the
    // rotation matches too, so the shape needs no offset. A lone collider on a child may be
    // turned, and goes through the compound.
    if (be.solids.size() == 1 && &be.solids[0]->collider->gameObject() == &rb.gameObject()) {
        shape = be.solids[0]->shape.get();
        be.solids[0]->childIndex = 0;
        shape->calculateLocalInertia(1, unitInertia);
    } else {
        // The children's poses in the object's rotated frame about the centre of mass, and the
        // inertia tensor of the whole for a unit mass: each child's own, turned into that frame and
        // moved to the centre of mass (parallel axes), shared out by volume.
        std::vector<btTransform> locals;
        btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (size_t i = 0; i < be.solids.size(); ++i) {
            ColliderEntry* ce = be.solids[i];
            Quat localRot = qInv * ce->collider->transform().rotation();
            Vec3 localPos = qInv * (centers[i] - pb);
            btTransform local(ToBt(localRot), ToBt(localPos));
            locals.push_back(local);
            float m = volume > 0 ? ce->volume / volume : 1.0f / static_cast<float>(be.solids.size());
            btVector3 ci;
            ce->shape->calculateLocalInertia(m, ci);
            btMatrix3x3 r = local.getBasis();
            btMatrix3x3 diag(ci.x(), 0, 0, 0, ci.y(), 0, 0, 0, ci.z());
            // Turns the child's diagonal inertia from its own axes into the object's.
            btMatrix3x3 rotated = r * diag * r.transpose();
            btVector3 d = local.getOrigin();
            btScalar dd = d.dot(d);
            // The parallel-axis term, d² on the diagonal minus the outer product of d. A child 2
            // units along X with mass share 0.25 adds nothing about X and 0.25 · 4 = 1 about Y and
            // Z.
            btMatrix3x3 shift(dd - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                              dd - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                              dd - d.z() * d.z());
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    sum[a][b] += rotated[a][b] + shift[a][b] * m;
        }
        if (!be.solids.empty()) {
            // Bullet keeps a diagonal inertia in the body's own axes. When the tensor has products
            // of inertia (children placed off the object's axes, or turned), those axes are its
            // principal axes, and the children are placed in them; otherwise the object's axes
            // are already principal and the diagonal is the whole tensor.
            btScalar largest = std::max({std::abs(sum[0][0]), std::abs(sum[1][1]), std::abs(sum[2][2])});
            // The tensor is symmetric, so the three entries above the diagonal are enough. The
            // threshold is relative to the largest moment, which keeps rounding noise from turning
            // the body's axes whatever its size.
            btScalar products = std::max({std::abs(sum[0][1]), std::abs(sum[0][2]), std::abs(sum[1][2])});
            if (products > largest * btScalar(1e-5)) {
                btMatrix3x3 axes = btMatrix3x3::getIdentity();
                btMatrix3x3 diagonal = sum;
                diagonal.diagonalize(axes, btScalar(1e-9), 32);  // sum = axes * diagonal * axesᵀ
                be.principalAxes = true;
                be.principal = axes;
                unitInertia = btVector3(diagonal[0][0], diagonal[1][1], diagonal[2][2]);
            } else {
                unitInertia = btVector3(sum[0][0], sum[1][1], sum[2][2]);
            }
        }
        be.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(be.solids.size()));
        // Takes poses from the object's frame into the principal axes. Body pose and child poses
        // turn by opposite amounts, so the shapes stay where they were in the world.
        const btTransform toBody(be.principal.transpose());
        for (size_t i = 0; i < be.solids.size(); ++i) {
            be.compound->addChildShape(be.principalAxes ? toBody * locals[i] : locals[i],
                                       be.solids[i]->shape.get());
            be.solids[i]->childIndex = static_cast<int>(i);
        }
        shape = be.compound.get();
    }
    be.unitInertia = unitInertia;

    if (!be.body) {
        // The mass of 1 only gets the body constructed; ApplyProps sets the real one below. There
        // is no motion state, so poses are written to the body directly.
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, unitInertia);
        be.body = std::make_unique<btRigidBody>(info);
        m_newBodies = true;
        be.body->setUserIndex(static_cast<int>(NativeKind::Body));
        // The broadphase filter in BulletWorld reads this mark to find the owning entry and reject
        // pairs within one body. The user pointer requires the entry to keep its address while the
        // body lives.
        be.body->setUserIndex2(c_ownedByBody);
        be.body->setUserPointer(&be);
    } else {
        be.body->setCollisionShape(shape);
    }
    be.kinematic = rb.m_isKinematic;
    rb.m_kindDirty = false;
    // The pose first: the mass properties set the world inertia from the body's rotation.
    btTransform pose = BodyTransformFor(be, p, q);
    be.body->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the difference between these two transforms,
    // so setting both keeps a rebuild from looking like motion.
    be.body->setInterpolationWorldTransform(pose);
    ApplyProps(be);
    // A rebuilt body goes on with the velocity it had; a new dynamic one starts with the values
    // stored on the Rigidbody, and a new kinematic one at rest.
    if (existed) {
        be.body->setLinearVelocity(keepV);
        be.body->setAngularVelocity(keepW);
    } else if (!be.kinematic) {
        be.body->setLinearVelocity(ToBt(rb.m_pendingVelocity));
        be.body->setAngularVelocity(ToBt(rb.m_pendingAngularVelocity));
    }
    be.body->setInterpolationLinearVelocity(be.body->getLinearVelocity());
    be.body->setInterpolationAngularVelocity(be.body->getAngularVelocity());
    // The group is fixed when the body is added, which is why switching between kinematic and
    // dynamic takes a rebuild and not just ApplyProps.
    int group = be.kinematic ? c_groupKinematic : c_groupDynamic;
    m_world.world().addRigidBody(be.body.get(), group, CollisionMaskFor(group));
    be.inWorld = true;
    rb.m_native = be.body.get();
    if (!be.kinematic) be.body->activate(true);

    // Triggers are separate collision objects, not children of the compound, so they add nothing
    // to mass, centre or inertia.
    for (ColliderEntry* ce : be.triggers) {
        BuiltShape s = BuildShape(*ce->collider);
        if (ce->shape) retired.push_back(std::move(ce->shape));
        ce->shape = std::move(s.shape);
        Vec3 wc = ce->collider->transform().TransformPoint(ce->collider->center());
        // The pose relative to the centre of mass, which lets PlaceTriggers follow the body with a
        // single multiplication. It needs the same principal-axis turn as the compound's children.
        ce->localInBody =
            btTransform(ToBt(qInv * ce->collider->transform().rotation()), ToBt(qInv * (wc - pb)));
        if (be.principalAxes) ce->localInBody = btTransform(be.principal.transpose()) * ce->localInBody;
        ce->object = std::make_unique<btCollisionObject>();
        ce->object->setCollisionShape(ce->shape.get());
        ce->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        ce->object->setActivationState(DISABLE_DEACTIVATION);
        ce->object->setUserIndex(static_cast<int>(NativeKind::Collider));
        ce->object->setUserIndex2(c_ownedByBody);
        ce->object->setUserPointer(ce);
        ce->object->setWorldTransform(pose * ce->localInBody);
        int tg = be.kinematic ? c_groupKinematicTrigger : c_groupDynamic;
        m_world.world().addCollisionObject(ce->object.get(), tg, CollisionMaskFor(tg));
        ce->built = true;
        ce->collider->m_shapeDirty = false;
    }
    for (ColliderEntry* ce : be.solids) {
        ce->built = true;
        ce->collider->m_shapeDirty = false;
    }
    // Joints return only once the body is in the world. Bullet's second argument disables
    // collision between the linked bodies, hence the negation.
    for (JointEntry* je : readd) {
        m_world.world().addConstraint(je->constraint.get(), !je->joint->enableCollision());
        je->inWorld = true;
    }

    be.writtenPosition = t.position();
    be.writtenRotation = t.rotation();
    be.writtenVersion = t.worldVersion();
    be.backVersion = c_noVersion;
    // Previous and current pose are made equal, so no difference from before the rebuild remains
    // between them.
    rb.m_prevPosition = rb.m_curPosition = be.writtenPosition;
    rb.m_prevRotation = rb.m_curRotation = be.writtenRotation;
    be.needsRebuild = false;
}

// Needs an existing body and the kinematic flag, unit inertia, solids and smallest extent that
// RebuildBody stores in the entry. It reads be.kinematic, the kind the body was built as, not the
// Rigidbody's own flag.
void BodyBuilder::ApplyProps(BodyEntry& be) {
    Rigidbody& rb = *be.rb;
    btRigidBody& body = *be.body;
    int flags = body.getCollisionFlags();
    if (be.kinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Zero mass means infinite mass to Bullet: contacts and joints cannot push the body.
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        float mass = rb.m_mass;
        // Bullet would treat a mass of 0 as static, so zero, negative and NaN masses become a tiny
        // positive one.
        if (!(mass >= 1e-7f)) mass = 1e-7f;
        float inertiaScale = rb.m_inertiaScale > 0 ? rb.m_inertiaScale : 1.0f;
        // A unit inertia of 0.4 with mass 5 and inertia scale 2 gives 4. A scale that is not
        // positive counts as 1.
        body.setMassProps(mass, be.unitInertia * (mass * inertiaScale));
        // The plain setter refuses to leave DISABLE_DEACTIVATION, so a body that was kinematic has
        // to be forced back or it would never sleep.
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    body.updateInertiaTensor();
    body.setDamping(DampingFor(rb.m_drag), DampingFor(rb.m_angularDrag));
    // Bullet stores gravity as a force computed from the current mass, so this must follow
    // setMassProps. The flag keeps the world from applying its own gravity when the body is added.
    if (rb.m_useGravity && !be.kinematic) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(m_world.world().getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    RigidbodyConstraints c = rb.m_constraints;
    // A factor of 0 removes motion along or about that axis. The axes are the world's, not the
    // object's.
    body.setLinearFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                   HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                   HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                    HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                    HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
    // The sweep starts once a step moves the body by more than half its smallest half extent: for
    // 0.1, beyond 0.05, with a sphere of radius 0.1. A threshold of 0 turns it off.
    if (rb.m_collisionDetection != CollisionDetectionMode::Discrete) {
        body.setCcdMotionThreshold(be.minHalfExtent * 0.5f);
        body.setCcdSweptSphereRadius(be.minHalfExtent);
    } else {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }
    // Bullet keeps one friction and one restitution per body, so the first solid speaks for the
    // whole compound. BulletWorld averages the two sides of a contact.
    const Collider* material = !be.solids.empty() ? be.solids[0]->collider : nullptr;
    body.setFriction(material ? material->friction() : 0.6f);
    body.setRestitution(material ? material->bounciness() : 0.0f);
    body.setRollingFriction(std::max(0.0f, rb.m_rollingFriction));
    body.setSpinningFriction(std::max(0.0f, rb.m_spinningFriction));
    body.setSleepingThresholds(std::max(0.0f, rb.m_sleepLinear), std::max(0.0f, rb.m_sleepAngular));
    rb.m_propsDirty = false;
}

// Replaces the collider's object and shape as a pair. The old object leaves the world first
// because it points to the shape that is about to be released.
void BodyBuilder::BuildStatic(ColliderEntry& ce) {
    if (ce.object) m_world.world().removeCollisionObject(ce.object.get());
    ce.object.reset();
    Collider& c = *ce.collider;
    BuiltShape s = BuildShape(c);
    ce.shape = std::move(s.shape);
    ce.object = std::make_unique<btCollisionObject>();
    ce.object->setCollisionShape(ce.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    ce.object->setCollisionFlags(flags);
    ce.object->setFriction(c.friction());
    ce.object->setRestitution(c.bounciness());
    ce.object->setUserIndex(static_cast<int>(NativeKind::Collider));
    ce.object->setUserPointer(&ce);
    Transform& t = c.transform();
    // The pose and version used here are recorded with the entry, next to the object they placed.
    ce.placedPosition = t.position();
    ce.placedRotation = t.rotation();
    ce.placedVersion = t.worldVersion();
    ce.object->setWorldTransform(btTransform(ToBt(ce.placedRotation), ToBt(t.TransformPoint(c.center()))));
    int group = c.isTrigger() ? c_groupStaticTrigger : c_groupStatic;
    m_world.world().addCollisionObject(ce.object.get(), group, CollisionMaskFor(group));
    ce.built = true;
    c.m_shapeDirty = false;
}

// Requires a built body. The bounds are refreshed for each trigger because setting a transform
// alone does not move its broadphase box, and overlaps would be looked up at the old place.
void BodyBuilder::PlaceTriggers(BodyEntry& be) {
    const btTransform& pose = be.body->getWorldTransform();
    for (ColliderEntry* ce : be.triggers) {
        if (!ce->object) continue;
        ce->object->setWorldTransform(pose * ce->localInBody);
        m_world.world().updateSingleAabb(ce->object.get());
    }
}

// Builds both joint frames in world space, then turns each into its body's space with the inverse
// body pose, which is centred on the mass and possibly turned to principal axes. Body A must be
// built, and B too if set; without B the joint holds to Bullet's fixed body at the identity pose.
void BodyBuilder::CreateJoint(JointEntry& je) {
    Joint& j = *je.joint;
    BodyEntry& a = *je.a;
    Transform& ta = j.transform();
    btRigidBody& rbA = *a.body;
    btRigidBody& rbB = je.b ? *je.b->body : btTypedConstraint::getFixedBody();
    btTransform bodyB = je.b ? je.b->body->getWorldTransform() : btTransform::getIdentity();

    // The joint frame on A comes from A's own pose; the frame on B from the rest pose: where A's
    // object is now, or where the rest pose puts it relative to B's object.
    const Quat rotationA = ta.rotation();
    const Vec3 anchorA = ta.TransformPoint(j.anchor());
    // With automatic configuration both frames coincide in the world, so the present pose is the
    // joint's zero. Otherwise the connected values are relative to B's object, or to the world
    // when there is no B.
    Quat restRotation = rotationA;
    Vec3 restAnchor = anchorA;
    if (!j.autoConfigureConnectedAnchor()) {
        if (je.b) {
            const Transform& tb = je.b->rb->transform();
            restRotation = tb.rotation() * j.connectedRotation();
            restAnchor = tb.TransformPoint(j.connectedAnchor());
        } else {
            restRotation = j.connectedRotation();
            restAnchor = j.connectedAnchor();
        }
    }

    // Removes from the hint its part along x, which must be of unit length. A hint nearly parallel
    // to x leaves almost nothing to normalise, so a world axis that is clearly not parallel
    // replaces it.
    auto perpendicular = [](const Vec3& x, Vec3 hint) {
        hint -= x * glm::dot(hint, x);
        if (glm::length(hint) < 1e-4f) {
            hint = std::abs(x.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
            hint -= x * glm::dot(hint, x);
        }
        return glm::normalize(hint);
    };
    auto jointAxis = [&](const Quat& q) {
        Vec3 axis = math::Normalized(q * j.axis());
        return axis == Vec3(0.0f) ? q * Vec3(1, 0, 0) : axis;
    };
    auto frameFrom = [](const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& origin) {
        // The constructor takes rows, while the joint axes have to be the columns, so the
        // components are laid out across.
        btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        return btTransform(basis, ToBt(origin));
    };

    if (auto* cj = dynamic_cast<CharacterJoint*>(&j)) {
        // Frame X = twist axis, Z = swing axis (swing 1), Y = Z × X (swing 2).
        auto frame = [&](const Quat& q, const Vec3& origin) {
            Vec3 x = jointAxis(q);
            Vec3 z = perpendicular(x, q * cj->swingAxis());
            return frameFrom(x, glm::cross(z, x), z, origin);
        };
        float low = std::clamp(cj->lowTwistLimit(), -180.0f, 180.0f);
        float high = std::clamp(cj->highTwistLimit(), -180.0f, 180.0f);
        if (high < low) std::swap(low, high);
        // An uneven twist range is a symmetric one about its middle.
        btTransform mid(btQuaternion(btVector3(1, 0, 0), (low + high) * 0.5f * math::c_deg2Rad));
        btTransform frameA = rbA.getWorldTransform().inverse() * frame(rotationA, anchorA) * mid;
        btTransform frameB = bodyB.inverse() * frame(restRotation, restAnchor);
        auto c = std::make_unique<btConeTwistConstraint>(rbA, rbB, frameA, frameB);
        auto span = [](float deg) {
            return std::max(0.001f, std::clamp(deg, 0.0f, 180.0f) * math::c_deg2Rad);
        };
        c->setLimit(span(cj->swing1Limit()), span(cj->swing2Limit()), span((high - low) * 0.5f),
                    std::clamp(cj->softness(), 0.01f, 1.0f), 0.3f, 1.0f);
        je.constraint = std::move(c);
    } else if (auto* hj = dynamic_cast<HingeJoint*>(&j)) {
        // Bullet's hinge turns about frame Z.
        auto frame = [&](const Quat& q, const Vec3& origin) {
            // The reference direction comes from the object's Y. Limits count from where the two
            // frames agree, which is the rest pose.
            Vec3 z = jointAxis(q);
            Vec3 x = perpendicular(z, q * Vec3(0, 1, 0));
            return frameFrom(x, glm::cross(z, x), z, origin);
        };
        btTransform frameA = rbA.getWorldTransform().inverse() * frame(rotationA, anchorA);
        btTransform frameB = bodyB.inverse() * frame(restRotation, restAnchor);
        auto c = std::make_unique<btHingeConstraint>(rbA, rbB, frameA, frameB);
        if (hj->useLimits()) {
            float lo = std::clamp(hj->minAngle(), -180.0f, 180.0f),
                  hi = std::clamp(hj->maxAngle(), -180.0f, 180.0f);
            if (hi < lo) std::swap(lo, hi);
            c->setLimit(lo * math::c_deg2Rad, hi * math::c_deg2Rad, 0.9f, 0.3f, 1.0f);
        }
        je.constraint = std::move(c);
    } else {
        // A joint of another type gets no constraint and stays out of the world.
        return;
    }
    // Zero or less leaves the joint on the world's own iteration count.
    if (j.solverIterations() > 0) je.constraint->setOverrideNumSolverIterations(j.solverIterations());
    m_world.world().addConstraint(je.constraint.get(), !j.enableCollision());
    je.inWorld = true;
    // A borrowed pointer; the entry keeps ownership of the constraint.
    j.m_native = je.constraint.get();
    j.m_dirty = false;
}

}  // namespace vx
