#include "engine/physics/PhysicsModule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternals.h"

namespace vx {

// Settings kept by Physics.cpp for the current run.
Vec3 PhysicsGravitySetting();
int PhysicsSolverIterationsSetting();
bool PhysicsLayersCollide(int layer1, int layer2);

namespace {

// A pair touches when a manifold point is at most this far apart (m). Bullet keeps points up to
// its breaking threshold (about 2 cm), so resting contacts hover around zero.
constexpr float c_touchDistance = 0.01f;

// Collision filter groups. Kinematic–static, kinematic–kinematic and static–static solid pairs
// never form; triggers pair with everything that has a body, and with static things when the
// trigger itself rides on a body.
enum : int {
    c_groupDynamic = 1,
    c_groupKinematic = 2,
    c_groupStatic = 4,
    c_groupKinematicTrigger = 8,
    c_groupStaticTrigger = 16,
    c_groupAll = 31,
};
constexpr int MaskFor(int group) {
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

btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 FromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Quat FromBt(const btQuaternion& q) {
    return glm::normalize(Quat(q.w(), q.x(), q.y(), q.z()));
}

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

/// Bullet damping for a drag of `drag` per second, so that one step scales the velocity by
/// max(0, 1 − drag·dt).
btScalar DampingFor(float drag) {
    const float dt = Time::c_fixedDeltaTime;
    float keep = std::max(0.0f, 1.0f - std::max(0.0f, drag) * dt);
    return btScalar(1.0 - std::pow(static_cast<double>(keep), 1.0 / dt));
}

bool ChainMatches(GameObject& object, const std::vector<GameObject*>& chain) {
    size_t i = 0;
    for (GameObject* go = &object; go; go = go->parentObject(), ++i)
        if (i >= chain.size() || chain[i] != go) return false;
    return i == chain.size();
}

struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    float volume = 0;
    float minHalfExtent = 0;
};

float Positive(float value, float minimum, const Collider& c, const char* field) {
    if (!(value >= minimum)) {
        Debug::LogWarning("Collider on '" + c.gameObject().Path() + "': " + field + " " +
                          std::to_string(value) + " is too small; using " + std::to_string(minimum));
        return minimum;
    }
    return value;
}

BuiltShape BuildShape(const Collider& c) {
    Vec3 s = glm::abs(c.transform().lossyScale());
    BuiltShape out;
    switch (c.shape()) {
        case ColliderShape::Box: {
            Vec3 size = static_cast<const BoxCollider&>(c).size();
            Vec3 half = glm::abs(size * s) * 0.5f;
            for (int i = 0; i < 3; ++i)
                half[i] = Positive(half[i], 0.0005f, c, "size");
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            float smallest = std::min({half.x, half.y, half.z});
            box->setMargin(std::min(0.04f, smallest * 0.5f));
            out.volume = 8 * half.x * half.y * half.z;
            out.minHalfExtent = smallest;
            out.shape = std::move(box);
            break;
        }
        case ColliderShape::Sphere: {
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
            float r = cap.radius() * std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
            r = Positive(r, 0.0005f, c, "radius");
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

/// The broadphase filter: groups and masks, never a body against its own colliders, and the
/// layer collision matrix.
class VxFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const BodyEntry* b0 = Owner(o0);
        const BodyEntry* b1 = Owner(o1);
        if (b0 && b0 == b1) return false;
        return PhysicsLayersCollide(Layer(o0), Layer(o1));
    }

    static const BodyEntry* Owner(const btCollisionObject* o) {
        switch (static_cast<NativeKind>(o->getUserIndex())) {
            case NativeKind::Body:
                return static_cast<const BodyEntry*>(o->getUserPointer());
            case NativeKind::Collider:
                return static_cast<const ColliderEntry*>(o->getUserPointer())->body;
            default:
                return nullptr;
        }
    }
    static int Layer(const btCollisionObject* o) {
        switch (static_cast<NativeKind>(o->getUserIndex())) {
            case NativeKind::Body:
                return static_cast<const BodyEntry*>(o->getUserPointer())->rb->gameObject().layer();
            case NativeKind::Collider:
                return static_cast<const ColliderEntry*>(o->getUserPointer())->collider->gameObject().layer();
            default:
                return 0;
        }
    }
};

template <class Fn>
void CallGuarded(Component& c, const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Exception in ") + hook + " of '" + c.gameObject().Path() +
                        "': " + e.what());
    }
}

/// The objects whose components hear about a collider: its own and its body's, if different.
std::vector<Ref<Component>> Receivers(const ColliderEntry* ce, Collider& collider) {
    std::vector<Ref<Component>> out;
    auto add = [&out](GameObject& go) {
        if (!go.activeInHierarchy() || go.IsDestroyed()) return;
        for (auto& c : go.components())
            out.emplace_back(c.get());
    };
    add(collider.gameObject());
    if (ce && ce->body && &ce->body->rb->gameObject() != &collider.gameObject())
        add(ce->body->rb->gameObject());
    return out;
}

}  // namespace

// ---- internals: world lifetime ---------------------------------------------------------------

PhysicsInternals::PhysicsInternals() {
    // Materials combine as the average of the two sides.
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
}

PhysicsInternals::~PhysicsInternals() {
    DestroyWorld();
}

void PhysicsInternals::CreateWorld() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    filter = std::make_unique<VxFilter>();
    world = std::make_unique<VxDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    world->setGravity(ToBt(PhysicsGravitySetting()));
    world->getSolverInfo().m_numIterations = PhysicsSolverIterationsSetting();
    world->setSynchronizeAllMotionStates(false);
}

void PhysicsInternals::DestroyWorld() {
    // Every Bullet object goes; the entries stay and are rebuilt in the next world.
    for (auto& [id, je] : joints) {
        RemoveJointConstraint(je);
    }
    for (auto& [id, be] : bodies) {
        if (be.body) {
            be.rb->m_pendingVelocity = FromBt(be.body->getLinearVelocity());
            be.rb->m_pendingAngularVelocity = FromBt(be.body->getAngularVelocity());
            if (be.inWorld && world) world->removeRigidBody(be.body.get());
        }
        be.inWorld = false;
        be.rb->m_native = nullptr;
        be.body.reset();
        be.compound.reset();
        be.needsRebuild = true;
    }
    for (auto& [id, ce] : colliders) {
        if (ce.object && world) world->removeCollisionObject(ce.object.get());
        ce.object.reset();
        ce.shape.reset();
        ce.built = false;
    }
    touching.clear();
    deferredExits.clear();
    attachDirty = true;
    world.reset();
    filter.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
}

// ---- internals: components coming and going ---------------------------------------------------

void PhysicsInternals::AddComponent(Component& c) {
    if (auto* col = dynamic_cast<Collider*>(&c)) {
        if (colliderIndex.count(col)) return;
        auto& ce = colliders[col->InstanceId()];
        ce.collider = col;
        ce.id = col->InstanceId();
        colliderIndex[col] = &ce;
        attachDirty = true;
    } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
        if (bodies.count(rb->InstanceId())) return;
        auto& be = bodies[rb->InstanceId()];
        be.rb = rb;
        be.id = rb->InstanceId();
        bodyByObject[&rb->gameObject()] = &be;
        attachDirty = true;
        orderDirty = true;
    } else if (auto* j = dynamic_cast<Joint*>(&c)) {
        auto& je = joints[j->InstanceId()];
        je.joint = j;
        je.id = j->InstanceId();
    }
}

void PhysicsInternals::RemoveComponent(Component& c) {
    if (auto* col = dynamic_cast<Collider*>(&c)) {
        auto it = colliderIndex.find(col);
        if (it == colliderIndex.end()) return;
        RemoveCollider(*it->second);
    } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
        auto it = bodies.find(rb->InstanceId());
        if (it == bodies.end() || it->second.rb != rb) return;
        RemoveBody(it->second);
    } else if (auto* j = dynamic_cast<Joint*>(&c)) {
        auto it = joints.find(j->InstanceId());
        if (it == joints.end()) return;
        RemoveJointConstraint(it->second);
        joints.erase(it);
    }
}

void PhysicsInternals::QueueExits(uint64_t colliderId) {
    for (auto it = touching.begin(); it != touching.end();) {
        if (it->first.a == colliderId || it->first.b == colliderId) {
            if (!unloading) deferredExits.push_back(it->second);
            // What rested on the leaving collider must not hang in the air asleep.
            for (Collider* c : {it->second.a.Get(), it->second.b.Get()}) {
                auto ce = c ? colliderIndex.find(c) : colliderIndex.end();
                if (ce != colliderIndex.end() && ce->second->body && ce->second->body->body &&
                    !ce->second->body->kinematic)
                    ce->second->body->body->activate(true);
            }
            it = touching.erase(it);
        } else {
            ++it;
        }
    }
}

void PhysicsInternals::RemoveCollider(ColliderEntry& ce) {
    QueueExits(ce.id);
    if (ce.object && world) world->removeCollisionObject(ce.object.get());
    ce.object.reset();
    if (BodyEntry* be = ce.body) {
        std::erase(be->solids, &ce);
        std::erase(be->triggers, &ce);
        be->needsRebuild = true;
    }
    // The shape may still be a child of its body's compound until that body is rebuilt; keep
    // it alive by handing it to the body's rebuild through the collider map erase below only
    // after the compound lets go of it.
    if (ce.body && ce.body->compound && ce.shape) {
        btCompoundShape* compound = ce.body->compound.get();
        for (int i = compound->getNumChildShapes() - 1; i >= 0; --i)
            if (compound->getChildShape(i) == ce.shape.get()) compound->removeChildShapeByIndex(i);
        // Indices of the other children moved: the body is rebuilt before the next step.
    } else if (ce.body && ce.body->body && ce.body->body->getCollisionShape() == ce.shape.get()) {
        // The body's only shape: leave the body out of the world until it is rebuilt.
        if (ce.body->inWorld && world) world->removeRigidBody(ce.body->body.get());
        ce.body->inWorld = false;
        static btEmptyShape s_empty;
        ce.body->body->setCollisionShape(&s_empty);
    }
    colliderIndex.erase(ce.collider);
    colliders.erase(ce.id);
}

void PhysicsInternals::RemoveBody(BodyEntry& be) {
    for (auto& [id, je] : joints)
        if (je.a == &be || je.b == &be) RemoveJointConstraint(je);
    for (auto& [id, ce] : colliders) {
        if (ce.body != &be) continue;
        if (ce.object && world) world->removeCollisionObject(ce.object.get());
        ce.object.reset();
        ce.body = nullptr;
        ce.built = false;
    }
    if (be.body) {
        be.rb->m_pendingVelocity = FromBt(be.body->getLinearVelocity());
        be.rb->m_pendingAngularVelocity = FromBt(be.body->getAngularVelocity());
        if (be.inWorld && world) world->removeRigidBody(be.body.get());
        for (auto& [otherId, other] : bodies)
            if (other.body && &other != &be && !other.body->checkCollideWithOverride(be.body.get()))
                other.body->setIgnoreCollisionCheck(be.body.get(), false);
    }
    // A body's own contacts end with it; its colliders become static or join a body above and
    // start anew.
    for (ColliderEntry* ce : be.solids)
        QueueExits(ce->id);
    for (ColliderEntry* ce : be.triggers)
        QueueExits(ce->id);
    be.rb->m_native = nullptr;
    bodyByObject.erase(&be.rb->gameObject());
    attachDirty = true;
    orderDirty = true;
    bodies.erase(be.id);
}

void PhysicsInternals::RemoveJointConstraint(JointEntry& je) {
    if (je.constraint && je.inWorld && world) world->removeConstraint(je.constraint.get());
    je.inWorld = false;
    je.constraint.reset();
    je.a = je.b = nullptr;
    if (je.joint) je.joint->m_native = nullptr;
}

// ---- internals: bringing Bullet up to date -----------------------------------------------------

BodyEntry* PhysicsInternals::FindBodyFor(GameObject& object, std::vector<GameObject*>* chain) {
    if (chain) chain->clear();
    BodyEntry* found = nullptr;
    for (GameObject* go = &object; go; go = go->parentObject()) {
        if (chain) chain->push_back(go);
        if (!found) {
            auto it = bodyByObject.find(go);
            if (it != bodyByObject.end()) found = it->second;
        }
    }
    return found;
}

btTransform PhysicsInternals::BodyTransformFor(const BodyEntry& be, const Vec3& position,
                                               const Quat& rotation) const {
    return btTransform(ToBt(rotation), ToBt(position + rotation * be.com));
}

void PhysicsInternals::Reattach() {
    for (auto& [id, be] : bodies) {
        FindBodyFor(be.rb->gameObject(), &be.chain);
    }
    for (auto& [id, ce] : colliders) {
        BodyEntry* nb = FindBodyFor(ce.collider->gameObject(), &ce.chain);
        if (nb == ce.body && ce.built) continue;
        if (ce.object && world) world->removeCollisionObject(ce.object.get());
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
    attachDirty = false;
    orderDirty = true;
}

void PhysicsInternals::RebuildOrder() {
    order.clear();
    for (auto& [id, be] : bodies)
        order.push_back(&be);
    std::stable_sort(order.begin(), order.end(), [](const BodyEntry* x, const BodyEntry* y) {
        return x->chain.size() < y->chain.size();
    });
    orderDirty = false;
}

void PhysicsInternals::RebuildBody(BodyEntry& be) {
    Rigidbody& rb = *be.rb;
    Transform& t = rb.transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();

    bool existed = be.body != nullptr;
    btVector3 keepV(0, 0, 0), keepW(0, 0, 0);
    std::vector<JointEntry*> readd;
    if (existed) {
        keepV = be.body->getLinearVelocity();
        keepW = be.body->getAngularVelocity();
        for (auto& [id, je] : joints) {
            if ((je.a == &be || je.b == &be) && je.inWorld) {
                world->removeConstraint(je.constraint.get());
                je.inWorld = false;
                readd.push_back(&je);
            }
        }
        if (be.inWorld) world->removeRigidBody(be.body.get());
        be.inWorld = false;
    }
    for (ColliderEntry* ce : be.triggers) {
        if (ce->object) world->removeCollisionObject(ce->object.get());
        ce->object.reset();
    }

    // The colliders of this body: its own object first, then children depth-first.
    be.solids.clear();
    be.triggers.clear();
    for (Transform* tr : t.DepthFirst()) {
        for (Collider* c : tr->gameObject().GetComponents<Collider>()) {
            auto it = colliderIndex.find(c);
            if (it == colliderIndex.end() || it->second->body != &be) continue;
            (c->isTrigger() ? be.triggers : be.solids).push_back(it->second);
        }
    }

    // Shapes (the old ones are released only once the body has let go of them).
    std::vector<std::unique_ptr<btCollisionShape>> retired;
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
        weighted += wc * s.volume;
        volume += s.volume;
        be.minHalfExtent =
            be.minHalfExtent == 0 ? s.minHalfExtent : std::min(be.minHalfExtent, s.minHalfExtent);
    }
    if (be.minHalfExtent == 0) be.minHalfExtent = 0.5f;
    be.com = volume > 0 ? glm::inverse(q) * (weighted / volume - p) : Vec3(0.0f);
    const Vec3 pb = p + q * be.com;
    const Quat qInv = glm::inverse(q);

    btCollisionShape* shape = nullptr;
    btVector3 unitInertia(0.1f, 0.1f, 0.1f);
    if (be.solids.size() == 1 && &be.solids[0]->collider->gameObject() == &rb.gameObject()) {
        shape = be.solids[0]->shape.get();
        be.solids[0]->childIndex = 0;
        shape->calculateLocalInertia(1, unitInertia);
    } else {
        be.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(be.solids.size()));
        btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (size_t i = 0; i < be.solids.size(); ++i) {
            ColliderEntry* ce = be.solids[i];
            Quat localRot = qInv * ce->collider->transform().rotation();
            Vec3 localPos = qInv * (centers[i] - pb);
            btTransform local(ToBt(localRot), ToBt(localPos));
            be.compound->addChildShape(local, ce->shape.get());
            ce->childIndex = static_cast<int>(i);
            // Inertia of each child for its share of a unit mass, moved to the centre of mass.
            float m = volume > 0 ? ce->volume / volume : 1.0f / static_cast<float>(be.solids.size());
            btVector3 ci;
            ce->shape->calculateLocalInertia(m, ci);
            btMatrix3x3 r = local.getBasis();
            btMatrix3x3 diag(ci.x(), 0, 0, 0, ci.y(), 0, 0, 0, ci.z());
            btMatrix3x3 rotated = r * diag * r.transpose();
            btVector3 d = local.getOrigin();
            btScalar dd = d.dot(d);
            btMatrix3x3 shift(dd - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                              dd - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                              dd - d.z() * d.z());
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    sum[a][b] += rotated[a][b] + shift[a][b] * m;
        }
        if (!be.solids.empty()) unitInertia = btVector3(sum[0][0], sum[1][1], sum[2][2]);
        shape = be.compound.get();
    }
    be.unitInertia = unitInertia;

    if (!be.body) {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, unitInertia);
        be.body = std::make_unique<btRigidBody>(info);
        ignoreDirty = true;
        be.body->setUserIndex(static_cast<int>(NativeKind::Body));
        be.body->setUserPointer(&be);
    } else {
        be.body->setCollisionShape(shape);
    }
    be.kinematic = rb.m_isKinematic;
    rb.m_kindDirty = false;
    ApplyProps(be);
    btTransform pose = BodyTransformFor(be, p, q);
    be.body->setWorldTransform(pose);
    be.body->setInterpolationWorldTransform(pose);
    if (existed) {
        be.body->setLinearVelocity(keepV);
        be.body->setAngularVelocity(keepW);
    } else if (!be.kinematic) {
        be.body->setLinearVelocity(ToBt(rb.m_pendingVelocity));
        be.body->setAngularVelocity(ToBt(rb.m_pendingAngularVelocity));
    }
    be.body->setInterpolationLinearVelocity(be.body->getLinearVelocity());
    be.body->setInterpolationAngularVelocity(be.body->getAngularVelocity());
    int group = be.kinematic ? c_groupKinematic : c_groupDynamic;
    world->addRigidBody(be.body.get(), group, MaskFor(group));
    be.inWorld = true;
    rb.m_native = be.body.get();
    if (!be.kinematic) be.body->activate(true);

    for (ColliderEntry* ce : be.triggers) {
        BuiltShape s = BuildShape(*ce->collider);
        if (ce->shape) retired.push_back(std::move(ce->shape));
        ce->shape = std::move(s.shape);
        Vec3 wc = ce->collider->transform().TransformPoint(ce->collider->center());
        ce->localInBody =
            btTransform(ToBt(qInv * ce->collider->transform().rotation()), ToBt(qInv * (wc - pb)));
        ce->object = std::make_unique<btCollisionObject>();
        ce->object->setCollisionShape(ce->shape.get());
        ce->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        ce->object->setActivationState(DISABLE_DEACTIVATION);
        ce->object->setUserIndex(static_cast<int>(NativeKind::Collider));
        ce->object->setUserPointer(ce);
        ce->object->setWorldTransform(pose * ce->localInBody);
        int tg = be.kinematic ? c_groupKinematicTrigger : c_groupDynamic;
        world->addCollisionObject(ce->object.get(), tg, MaskFor(tg));
        ce->built = true;
        ce->collider->m_shapeDirty = false;
    }
    for (ColliderEntry* ce : be.solids) {
        ce->built = true;
        ce->collider->m_shapeDirty = false;
    }
    for (JointEntry* je : readd) {
        world->addConstraint(je->constraint.get(), !je->joint->enableCollision());
        je->inWorld = true;
    }

    be.writtenPosition = t.position();
    be.writtenRotation = t.rotation();
    rb.m_prevPosition = rb.m_curPosition = be.writtenPosition;
    rb.m_prevRotation = rb.m_curRotation = be.writtenRotation;
    be.needsRebuild = false;
}

void PhysicsInternals::ApplyProps(BodyEntry& be) {
    Rigidbody& rb = *be.rb;
    btRigidBody& body = *be.body;
    int flags = body.getCollisionFlags();
    if (be.kinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        float mass = rb.m_mass;
        if (!(mass >= 1e-7f)) mass = 1e-7f;
        float inertiaScale = rb.m_inertiaScale > 0 ? rb.m_inertiaScale : 1.0f;
        body.setMassProps(mass, be.unitInertia * (mass * inertiaScale));
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    body.updateInertiaTensor();
    body.setDamping(DampingFor(rb.m_drag), DampingFor(rb.m_angularDrag));
    if (rb.m_useGravity && !be.kinematic) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(world->getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    RigidbodyConstraints c = rb.m_constraints;
    body.setLinearFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                   HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                   HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                    HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                    HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
    if (rb.m_collisionDetection != CollisionDetectionMode::Discrete) {
        body.setCcdMotionThreshold(be.minHalfExtent * 0.5f);
        body.setCcdSweptSphereRadius(be.minHalfExtent);
    } else {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }
    const Collider* material = !be.solids.empty() ? be.solids[0]->collider : nullptr;
    body.setFriction(material ? material->friction() : 0.6f);
    body.setRestitution(material ? material->bounciness() : 0.0f);
    body.setRollingFriction(std::max(0.0f, rb.m_rollingFriction));
    body.setSpinningFriction(std::max(0.0f, rb.m_spinningFriction));
    body.setSleepingThresholds(std::max(0.0f, rb.m_sleepLinear), std::max(0.0f, rb.m_sleepAngular));
    rb.m_propsDirty = false;
}

void PhysicsInternals::BuildStatic(ColliderEntry& ce) {
    if (ce.object) world->removeCollisionObject(ce.object.get());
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
    ce.placedPosition = t.position();
    ce.placedRotation = t.rotation();
    ce.object->setWorldTransform(btTransform(ToBt(ce.placedRotation), ToBt(t.TransformPoint(c.center()))));
    int group = c.isTrigger() ? c_groupStaticTrigger : c_groupStatic;
    world->addCollisionObject(ce.object.get(), group, MaskFor(group));
    ce.built = true;
    c.m_shapeDirty = false;
}

void PhysicsInternals::PlaceTriggers(BodyEntry& be) {
    const btTransform& pose = be.body->getWorldTransform();
    for (ColliderEntry* ce : be.triggers) {
        if (!ce->object) continue;
        ce->object->setWorldTransform(pose * ce->localInBody);
        world->updateSingleAabb(ce->object.get());
    }
}

void PhysicsInternals::CreateJoint(JointEntry& je) {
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
        return;
    }
    if (j.solverIterations() > 0) je.constraint->setOverrideNumSolverIterations(j.solverIterations());
    world->addConstraint(je.constraint.get(), !j.enableCollision());
    je.inWorld = true;
    j.m_native = je.constraint.get();
    j.m_dirty = false;
}

void PhysicsInternals::SyncJoints() {
    for (auto& [id, je] : joints) {
        Joint& j = *je.joint;
        auto ait = bodyByObject.find(&j.gameObject());
        BodyEntry* a = ait != bodyByObject.end() && ait->second->inWorld ? ait->second : nullptr;
        Rigidbody* other = j.connectedBody();
        BodyEntry* b = nullptr;
        bool ready = a != nullptr;
        if (other) {
            auto bit = bodies.find(other->InstanceId());
            b = bit != bodies.end() && bit->second.rb == other && bit->second.inWorld ? &bit->second
                                                                                      : nullptr;
            if (!b) ready = false;
        }
        if (!a && !je.warned && !j.gameObject().GetComponent<Rigidbody>()) {
            Debug::LogWarning("Joint on '" + j.gameObject().Path() +
                              "' needs a Rigidbody on the same object");
            je.warned = true;
        }
        if (je.constraint && (!ready || je.a != a || je.b != b || j.m_dirty)) RemoveJointConstraint(je);
        if (!ready || je.constraint) continue;
        if (a == b) {
            if (!je.warned)
                Debug::LogWarning("Joint on '" + j.gameObject().Path() + "' is connected to its own body");
            je.warned = true;
            continue;
        }
        je.a = a;
        je.b = b;
        CreateJoint(je);
    }
}

void PhysicsInternals::Sync() {
    if (!world) CreateWorld();
    world->getSolverInfo().m_numIterations = PhysicsSolverIterationsSetting();

    // Re-parenting is noticed by comparing each ancestor chain with the one last seen.
    if (!attachDirty) {
        for (auto& [id, ce] : colliders)
            if (!ChainMatches(ce.collider->gameObject(), ce.chain)) {
                attachDirty = true;
                break;
            }
    }
    if (!attachDirty) {
        for (auto& [id, be] : bodies)
            if (!ChainMatches(be.rb->gameObject(), be.chain)) {
                attachDirty = true;
                break;
            }
    }
    if (attachDirty) Reattach();
    if (orderDirty) RebuildOrder();

    for (BodyEntry* be : order) {
        bool rebuild = be->needsRebuild || be->rb->m_kindDirty;
        for (ColliderEntry* ce : be->solids)
            rebuild = rebuild || ce->collider->m_shapeDirty;
        for (ColliderEntry* ce : be->triggers)
            rebuild = rebuild || ce->collider->m_shapeDirty;
        if (rebuild) RebuildBody(*be);
    }
    for (auto& [id, ce] : colliders) {
        if (ce.body) {
            // A collider that turned trigger (or back) moves between the body's lists.
            if (ce.collider->m_shapeDirty) ce.body->needsRebuild = true;
            continue;
        }
        if (!ce.built || ce.collider->m_shapeDirty) BuildStatic(ce);
    }
    for (BodyEntry* be : order)
        if (be->needsRebuild) RebuildBody(*be);
    SyncIgnoredPairs();
    SyncJoints();
    SyncPoses();
}

void PhysicsInternals::SyncIgnoredPairs() {
    bool any = ignoreDirty;
    for (BodyEntry* be : order)
        any = any || be->rb->m_ignoreDirty;
    if (!any) return;
    for (BodyEntry* be : order) {
        if (!be->body) continue;
        Rigidbody& rb = *be->rb;
        std::erase_if(rb.m_ignored, [](const Ref<Rigidbody>& r) { return !r; });
        bool changed = false;
        for (BodyEntry* other : order) {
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
            world->getPairCache()->cleanProxyFromPairs(be->body->getBroadphaseHandle(), dispatcher.get());
        rb.m_ignoreDirty = false;
    }
    ignoreDirty = false;
}

void PhysicsInternals::ApplySleepDelays() {
    // Bullet lets a body sleep after a fixed time at rest; bodies that may sleep sooner are
    // marked as wanting to once their own delay is over, so their island sleeps as soon as all
    // its bodies want to.
    for (BodyEntry* be : order) {
        if (!be->inWorld || be->kinematic) continue;
        btRigidBody& body = *be->body;
        float delay = std::clamp(be->rb->m_sleepDelay, 0.0f, static_cast<float>(gDeactivationTime));
        if (delay >= gDeactivationTime) continue;
        int state = body.getActivationState();
        // The time at rest goes back to 0 whenever the body moves faster than its thresholds.
        btScalar rested = body.getDeactivationTime();
        if (state == ACTIVE_TAG && rested > 0 && rested >= delay) body.setActivationState(WANTS_DEACTIVATION);
    }
}

void PhysicsInternals::SyncPoses() {
    // Transforms moved by game code since the last write-back: teleport, velocity kept.
    for (BodyEntry* be : order) {
        if (!be->inWorld) continue;
        Transform& t = be->rb->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (p == be->writtenPosition && q == be->writtenRotation) continue;
        btTransform pose = BodyTransformFor(*be, p, q);
        be->body->setWorldTransform(pose);
        be->body->setInterpolationWorldTransform(pose);
        if (!be->kinematic) be->body->activate(true);
        world->updateSingleAabb(be->body.get());
        PlaceTriggers(*be);
        be->writtenPosition = p;
        be->writtenRotation = q;
        be->rb->m_prevPosition = be->rb->m_curPosition = p;
        be->rb->m_prevRotation = be->rb->m_curRotation = q;
    }
    for (auto& [id, ce] : colliders) {
        if (ce.body || !ce.object) continue;
        Transform& t = ce.collider->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (p == ce.placedPosition && q == ce.placedRotation) continue;
        ce.object->setWorldTransform(btTransform(ToBt(q), ToBt(t.TransformPoint(ce.collider->center()))));
        world->updateSingleAabb(ce.object.get());
        ce.placedPosition = p;
        ce.placedRotation = q;
    }
}

void PhysicsInternals::ApplyRequests(float dt) {
    (void)dt;
    for (BodyEntry* be : order) {
        if (!be->inWorld) continue;
        Rigidbody& rb = *be->rb;
        btRigidBody& body = *be->body;
        if (rb.m_propsDirty) ApplyProps(*be);
        if (rb.m_hasMovePosition || rb.m_hasMoveRotation) {
            Vec3 p = rb.m_hasMovePosition ? rb.m_movePosition : be->writtenPosition;
            Quat q = rb.m_hasMoveRotation ? rb.m_moveRotation : be->writtenRotation;
            btTransform pose = BodyTransformFor(*be, p, q);
            // A kinematic body travels there during the step (Bullet derives its velocity from
            // the change); a dynamic one is placed there.
            body.setWorldTransform(pose);
            if (!be->kinematic) {
                body.setInterpolationWorldTransform(pose);
                body.activate(true);
            }
            world->updateSingleAabb(&body);
            PlaceTriggers(*be);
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
            if (rb.m_wantSleep) {
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
                body.setActivationState(ISLAND_SLEEPING);
            }
        }
        rb.m_force = rb.m_torque = rb.m_impulse = rb.m_angularImpulse = Vec3(0.0f);
        rb.m_wantSleep = false;
        be->preStep = body.getWorldTransform();
    }
}

void PhysicsInternals::WriteBack() {
    for (BodyEntry* be : order) {
        if (!be->inWorld) continue;
        Rigidbody& rb = *be->rb;
        btRigidBody& body = *be->body;
        RigidbodyConstraints c = rb.m_constraints;
        if (c != RigidbodyConstraints::None && !be->kinematic) {
            // Frozen coordinates are put back exactly, so that no solver drift builds up.
            btTransform pose = body.getWorldTransform();
            btVector3 origin = pose.getOrigin();
            btVector3 v = body.getLinearVelocity(), w = body.getAngularVelocity();
            const btVector3& before = be->preStep.getOrigin();
            for (int i = 0; i < 3; ++i) {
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
        Quat q = rotationFrozen ? be->writtenRotation : FromBt(pose.getRotation());
        Vec3 p = FromBt(pose.getOrigin()) - q * be->com;
        if (!be->kinematic && (rotationFrozen || be->com == Vec3(0.0f))) {
            for (int i = 0; i < 3; ++i)
                if (HasFlag(c, static_cast<RigidbodyConstraints>(2 << i))) p[i] = be->writtenPosition[i];
        }
        rb.transform().SetPositionAndRotation(p, q);
    }
    for (BodyEntry* be : order) {
        if (!be->inWorld) continue;
        Rigidbody& rb = *be->rb;
        be->writtenPosition = rb.transform().position();
        be->writtenRotation = rb.transform().rotation();
        rb.m_prevPosition = rb.m_curPosition;
        rb.m_prevRotation = rb.m_curRotation;
        rb.m_curPosition = be->writtenPosition;
        rb.m_curRotation = be->writtenRotation;
        PlaceTriggers(*be);
    }
}

// ---- internals: contacts ----------------------------------------------------------------------

Collider* PhysicsInternals::Resolve(const btCollisionObject* object, int childIndex) const {
    switch (static_cast<NativeKind>(object->getUserIndex())) {
        case NativeKind::Body: {
            auto* be = static_cast<const BodyEntry*>(object->getUserPointer());
            if (be->solids.empty()) return nullptr;
            if (!be->compound) return be->solids[0]->collider;
            if (childIndex < 0 || childIndex >= static_cast<int>(be->solids.size())) return nullptr;
            return be->solids[static_cast<size_t>(childIndex)]->collider;
        }
        case NativeKind::Collider:
            return static_cast<const ColliderEntry*>(object->getUserPointer())->collider;
        default:
            return nullptr;
    }
}

namespace {

enum class Phase { Exit, Enter, Stay };

struct Side {
    Collider* collider;
    const ColliderEntry* entry;
    Rigidbody* body() const { return entry && entry->body ? entry->body->rb : nullptr; }
};

Vec3 PointVelocity(Rigidbody* rb, const Vec3& point) {
    if (!rb || !rb->nativeBody()) return Vec3(0.0f);
    btRigidBody* b = rb->nativeBody();
    return FromBt(b->getVelocityInLocalPoint(ToBt(point) - b->getCenterOfMassPosition()));
}

Collision MakeCollision(const Side& self, const Side& other, const GatheredPair* g, bool selfIsA) {
    Collision col;
    col.collider = other.collider;
    col.rigidbody = other.body();
    col.gameObject = col.rigidbody ? &col.rigidbody->gameObject() : &other.collider->gameObject();
    col.transform = &col.gameObject->transform();
    Vec3 at = self.collider->transform().position();
    if (g) {
        Vec3 total(0.0f);
        for (const GatheredPoint& gp : g->points) {
            ContactPoint cp;
            cp.point = (gp.onA + gp.onB) * 0.5f;
            cp.normal = selfIsA ? gp.normalOnA : -gp.normalOnA;
            cp.separation = gp.distance;
            cp.thisCollider = self.collider;
            cp.otherCollider = other.collider;
            total += cp.normal * gp.impulse;
            col.contacts.push_back(cp);
        }
        col.impulse = total;
        if (!col.contacts.empty()) at = col.contacts[0].point;
    }
    col.relativeVelocity = PointVelocity(col.rigidbody, at) - PointVelocity(self.body(), at);
    return col;
}

}  // namespace

void PhysicsInternals::GatherAndDispatch() {
    std::map<PairKey, GatheredPair> now;
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if (world->IsPredictive(m)) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > c_touchDistance) continue;
            Collider* c0 = Resolve(o0, pt.m_index0);
            Collider* c1 = Resolve(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool swap = c0->InstanceId() > c1->InstanceId();
            PairKey key{std::min(c0->InstanceId(), c1->InstanceId()),
                        std::max(c0->InstanceId(), c1->InstanceId())};
            GatheredPair& g = now[key];
            g.a = swap ? c1 : c0;
            g.b = swap ? c0 : c1;
            GatheredPoint gp;
            Vec3 onA0 = FromBt(pt.getPositionWorldOnA()), onB1 = FromBt(pt.getPositionWorldOnB());
            Vec3 normalOn0 = FromBt(pt.m_normalWorldOnB);  // points from body1 towards body0
            gp.onA = swap ? onB1 : onA0;
            gp.onB = swap ? onA0 : onB1;
            gp.normalOnA = swap ? -normalOn0 : normalOn0;
            gp.distance = pt.getDistance();
            gp.impulse = pt.getAppliedImpulse();
            g.points.push_back(gp);
        }
    }

    struct Event {
        Phase phase;
        PairState state;
        const GatheredPair* gathered;
    };
    std::vector<Event> events;
    for (auto& exit : deferredExits)
        events.push_back({Phase::Exit, exit, nullptr});
    deferredExits.clear();
    std::map<PairKey, PairState> next;
    for (auto& [key, g] : now) {
        auto ea = colliderIndex.find(g.a), eb = colliderIndex.find(g.b);
        if (ea == colliderIndex.end() || eb == colliderIndex.end()) continue;
        bool trigger = g.a->isTrigger() || g.b->isTrigger();
        const BodyEntry* ba = ea->second->body;
        const BodyEntry* bb = eb->second->body;
        if (trigger) {
            if (!ba && !bb) continue;
        } else if (!(ba && !ba->kinematic) && !(bb && !bb->kinematic)) {
            continue;
        }
        next[key] = PairState{Ref<Collider>(g.a), Ref<Collider>(g.b), trigger};
    }
    for (auto& [key, st] : touching)
        if (!next.count(key)) events.push_back({Phase::Exit, st, nullptr});
    for (auto& [key, st] : next)
        events.push_back({touching.count(key) ? Phase::Stay : Phase::Enter, st, &now[key]});
    touching = std::move(next);

    // Triggers first, then collisions; within each, exits, enters, stays; pairs in id order.
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        if (x.state.trigger != y.state.trigger) return x.state.trigger;
        return static_cast<int>(x.phase) < static_cast<int>(y.phase);
    });

    dispatching = true;
    for (const Event& e : events) {
        Collider* a = e.state.a.Get();
        Collider* b = e.state.b.Get();
        if (!a || !b) continue;
        auto ea = colliderIndex.find(a), eb = colliderIndex.find(b);
        const ColliderEntry* entryA = ea != colliderIndex.end() ? ea->second : nullptr;
        const ColliderEntry* entryB = eb != colliderIndex.end() ? eb->second : nullptr;
        // A pair that a callback of this batch took out of the simulation gets only its exit.
        if (e.phase != Phase::Exit && (!entryA || !entryB)) continue;
        Side sa{a, entryA}, sb{b, entryB};
        for (int side = 0; side < 2; ++side) {
            const Side& self = side == 0 ? sa : sb;
            const Side& other = side == 0 ? sb : sa;
            if (!self.collider || !other.collider) continue;
            std::vector<Ref<Component>> receivers = Receivers(self.entry, *self.collider);
            if (receivers.empty()) continue;
            if (e.state.trigger) {
                for (Ref<Component>& r : receivers) {
                    Component* c = r.Get();
                    if (!c || !c->isActiveAndEnabled() || !e.state.a || !e.state.b) continue;
                    Collider& otherCollider = *other.collider;
                    switch (e.phase) {
                        case Phase::Enter:
                            CallGuarded(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(otherCollider); });
                            break;
                        case Phase::Stay:
                            CallGuarded(*c, "OnTriggerStay", [&] { c->OnTriggerStay(otherCollider); });
                            break;
                        case Phase::Exit:
                            CallGuarded(*c, "OnTriggerExit", [&] { c->OnTriggerExit(otherCollider); });
                            break;
                    }
                }
            } else {
                Collision col =
                    MakeCollision(self, other, e.phase == Phase::Exit ? nullptr : e.gathered, side == 0);
                for (Ref<Component>& r : receivers) {
                    Component* c = r.Get();
                    if (!c || !c->isActiveAndEnabled() || !e.state.a || !e.state.b) continue;
                    switch (e.phase) {
                        case Phase::Enter:
                            CallGuarded(*c, "OnCollisionEnter", [&] { c->OnCollisionEnter(col); });
                            break;
                        case Phase::Stay:
                            CallGuarded(*c, "OnCollisionStay", [&] { c->OnCollisionStay(col); });
                            break;
                        case Phase::Exit:
                            CallGuarded(*c, "OnCollisionExit", [&] { c->OnCollisionExit(col); });
                            break;
                    }
                }
            }
        }
    }
    dispatching = false;
    DeliverDeferredExits();
}

void PhysicsInternals::DeliverDeferredExits() {
    // Exits of pairs that callbacks took out of the simulation, after the batch that did it.
    for (int round = 0; round < 8 && !deferredExits.empty(); ++round) {
        std::vector<PairState> batch = std::move(deferredExits);
        deferredExits.clear();
        dispatching = true;
        for (const PairState& st : batch) {
            Collider* a = st.a.Get();
            Collider* b = st.b.Get();
            if (!a || !b) continue;
            auto ea = colliderIndex.find(a), eb = colliderIndex.find(b);
            Side sa{a, ea != colliderIndex.end() ? ea->second : nullptr};
            Side sb{b, eb != colliderIndex.end() ? eb->second : nullptr};
            for (int side = 0; side < 2; ++side) {
                const Side& self = side == 0 ? sa : sb;
                const Side& other = side == 0 ? sb : sa;
                for (Ref<Component>& r : Receivers(self.entry, *self.collider)) {
                    Component* c = r.Get();
                    if (!c || !c->isActiveAndEnabled()) continue;
                    if (st.trigger) {
                        CallGuarded(*c, "OnTriggerExit", [&] { c->OnTriggerExit(*other.collider); });
                    } else {
                        Collision col = MakeCollision(self, other, nullptr, side == 0);
                        CallGuarded(*c, "OnCollisionExit", [&] { c->OnCollisionExit(col); });
                    }
                }
            }
        }
        dispatching = false;
    }
}

// ---- the module -------------------------------------------------------------------------------

PhysicsModule::PhysicsModule() : m_internals(std::make_unique<PhysicsInternals>()) {
}

PhysicsModule::~PhysicsModule() {
    if (m_internals->app) m_internals->app->world().RemoveListener(this);
    // Components may outlive the module (the world is cleared after); they must not point at
    // Bullet objects that are going.
    for (auto& [id, be] : m_internals->bodies)
        be.rb->m_native = nullptr;
    for (auto& [id, je] : m_internals->joints)
        je.joint->m_native = nullptr;
}

PhysicsModule* PhysicsModule::Current() {
    App* app = App::Current();
    return app ? app->GetModule<PhysicsModule>() : nullptr;
}

PhysicsInternals* CurrentPhysics() {
    PhysicsModule* m = PhysicsModule::Current();
    return m ? &m->internals() : nullptr;
}

void PhysicsModule::OnStart(App& app) {
    m_internals->app = &app;
    app.world().AddListener(this);
    m_internals->CreateWorld();
    for (Component* c : app.world().AllComponents())
        if (c->isActiveAndEnabled()) m_internals->AddComponent(*c);
}

void PhysicsModule::OnPhysicsStep(float dt) {
    PhysicsInternals& in = *m_internals;
    in.Sync();
    in.ApplyRequests(dt);
    auto before = std::chrono::steady_clock::now();
    in.world->stepSimulation(dt, 0, dt);
    in.bulletTime += std::chrono::steady_clock::now() - before;
    in.steps += 1;
    in.ApplySleepDelays();
    in.WriteBack();
    in.GatherAndDispatch();
}

void PhysicsModule::OnSceneUnloading() {
    m_internals->unloading = true;
}

void PhysicsModule::OnSceneLoaded(int) {
    // A fresh Bullet world for every scene, so that a replayed level runs the same.
    m_internals->unloading = false;
    m_internals->DestroyWorld();
    m_internals->CreateWorld();
}

void PhysicsModule::OnComponentEnabled(Component& c) {
    m_internals->AddComponent(c);
}
void PhysicsModule::OnComponentDisabled(Component& c) {
    m_internals->RemoveComponent(c);
}
void PhysicsModule::OnComponentDestroyed(Component& c) {
    m_internals->RemoveComponent(c);
}

void PhysicsModule::Sync() {
    m_internals->Sync();
}
uint64_t PhysicsModule::stepCount() const {
    return m_internals->steps;
}
double PhysicsModule::bulletSeconds() const {
    return std::chrono::duration<double>(m_internals->bulletTime).count();
}
int PhysicsModule::bodyCount() const {
    int n = 0;
    for (auto& [id, be] : m_internals->bodies)
        n += be.inWorld ? 1 : 0;
    return n;
}
int PhysicsModule::staticColliderCount() const {
    int n = 0;
    for (auto& [id, ce] : m_internals->colliders)
        n += (!ce.body && ce.object) ? 1 : 0;
    return n;
}
int PhysicsModule::jointCount() const {
    int n = 0;
    for (auto& [id, je] : m_internals->joints)
        n += je.inWorld ? 1 : 0;
    return n;
}

}  // namespace vx
