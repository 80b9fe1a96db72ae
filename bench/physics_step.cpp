// One physics step of a small level: two ragdolls of 11 capsule bodies with cone-twist joints,
// twenty static boxes and five kinematic platforms moved every step.
//
//   BM_EngineStep   the physics module's step (sync, forces, Bullet step, write-back, callbacks)
//   BM_RawBulletStep the same world built directly with Bullet, stepped alone
//   BM_EngineOverRaw both, alternately; the counter `engine_over_raw` is engine time / raw time
//                    (CPU time of the thread), so 1.3 means the bridge adds 30 % on top of
//                    Bullet's own work.
// The ragdolls are thrown up again every 50 steps so that they never fall asleep.
//
//   BM_FigureEngineStep / BM_FigureEngineOverRaw  the same level with the game's own figure instead of the
//   plain
//                    ragdolls: two Figures built from content/figures/ragdoll.json, so the world
//                    runs at the figure's solver settings (its 40 joint iterations raise the
//                    world's, every joint keeps its own override of 40), with its CCD, sleeping
//                    thresholds and delay, rolling friction, inertia and damping. The plain world
//                    is a copy of what the engine built: the same shapes, masses, inertias,
//                    materials, filters, joint frames, limits and iteration overrides, the same
//                    solver iterations, and the engine's sleep delay applied the same way. Both
//                    are launched every 50 steps as a swipe launches the figure, each time from
//                    where they started: put back there at rest (in the engine by their bones'
//                    transforms, in Bullet as the engine's teleport does it) and sent off again,
//                    so that every second is the same hop, landing and tumble on the floor in
//                    both worlds. (Launched from wherever they lay, they left the 60 m floor after
//                    half a minute and fell through empty space for the rest of the run, and the
//                    two worlds, which drift apart as any two chaotic runs do, did different work
//                    once they had.) Counter `engine_over_raw` as above.
//
// The raw world is set up as the engine sets up its own (BulletWorld, BodyBuilder), so that the
// ratio compares the same work:
//   materials    friction 0.6 and restitution 0 on every object (the Collider defaults), combined
//                as their average; no rolling or spinning friction
//   objects      static boxes as plain collision objects with the engine's margins; kinematic
//                platforms that never sleep; capsule bodies of mass 1 with their own inertia
//   filtering    the engine's collision groups and masks; a fast body's CCD sweeps and predicted
//                contacts meet only static and kinematic things (BulletWorld's filter)
//   contacts     a fixed contact breaking distance of c_contactDistance for every pair (not
//                Bullet's shape-relative one); Bullet's default contact processing threshold
//   damping      the Rigidbody defaults (no drag, angular drag 0.05) by the engine's formula
//   solver       the same iterations, Bullet's default split impulse; joints without their own
//                iteration count (the Joint default), the cone-twist frames and limits the
//                engine builds for a CharacterJoint with default axes. The ragdolls are plain
//                bodies and joints, not Figures, so the engine's world keeps the default
//                iterations (a physical Figure would raise them to its joints' count)
//   CCD          motion threshold half the radius, swept sphere the radius (ContinuousDynamic)
//   sleeping     Bullet's default thresholds (0.8 m/s, 1 rad/s, the Rigidbody defaults) and delay
//   broadphase   Bullet's dynamic AABB tree; motion states not synchronised by Bullet

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/figures/Figure.h"
#include "engine/figures/FigureDefinition.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace vx;

struct Bone {
    const char* name;
    int parent;     // index into the table, -1 for the pelvis
    Vec3 position;  // world position in the rest pose, relative to the figure
    float radius;
    float height;
    int direction;  // capsule axis
};

const Bone c_bones[] = {
    {"Pelvis", -1, {0, 1.0f, 0}, 0.15f, 0.5f, 0},        {"Spine", 0, {0, 1.4f, 0}, 0.15f, 0.5f, 1},
    {"Head", 1, {0, 1.85f, 0}, 0.12f, 0.3f, 1},          {"ArmL", 1, {-0.35f, 1.55f, 0}, 0.06f, 0.35f, 0},
    {"ForearmL", 3, {-0.7f, 1.55f, 0}, 0.05f, 0.35f, 0}, {"ArmR", 1, {0.35f, 1.55f, 0}, 0.06f, 0.35f, 0},
    {"ForearmR", 5, {0.7f, 1.55f, 0}, 0.05f, 0.35f, 0},  {"ThighL", 0, {-0.12f, 0.65f, 0}, 0.08f, 0.45f, 1},
    {"ShinL", 7, {-0.12f, 0.2f, 0}, 0.06f, 0.45f, 1},    {"ThighR", 0, {0.12f, 0.65f, 0}, 0.08f, 0.45f, 1},
    {"ShinR", 9, {0.12f, 0.2f, 0}, 0.06f, 0.45f, 1},
};
constexpr int c_boneCount = 11;

Vec3 JointAnchorWorld(int i) {
    return (c_bones[i].position + c_bones[c_bones[i].parent].position) * 0.5f;
}

Vec3 StaticBoxPosition(int i) {
    return i == 0 ? Vec3(0, -0.5f, 0) : Vec3(-20.0f + 2.1f * i, 0.25f * (i % 3), 3);
}
Vec3 StaticBoxSize(int i) {
    return i == 0 ? Vec3(60, 1, 20) : Vec3(1, 0.5f + 0.25f * (i % 3), 1);
}
Vec3 PlatformPosition(int i, int step) {
    return Vec3(-6.0f + 3 * i + 1.5f * std::sin(0.02f * step + i), 0.3f, -2);
}

// ---- the engine's world ----------------------------------------------------------------------

/// The launch of the game's figure: every bone goes, the pelvis five times as fast.
constexpr float c_launchX = -5.0f, c_launchY = 7.0f;

class EngineLevel {
public:
    /// With `figures`, the two ragdolls are the game's Figures instead of plain bodies.
    explicit EngineLevel(bool figures = false) : m_figures(figures) {
        std::random_device random;
        m_content = std::filesystem::temp_directory_path() / ("vx-bench-" + std::to_string(random()));
        std::filesystem::create_directories(m_content / "scenes");
        std::ofstream(m_content / "scenes/index.json") << R"({"scenes": ["Bench.json"]})";
        std::ofstream(m_content / "scenes/Bench.json") << R"({"objects": []})";
        AppConfig config;
        config.contentDir = m_content;
        config.dataDir = m_content / "data";
        m_app = std::make_unique<App>(config);
        m_physics = m_app->AddModule(std::make_unique<PhysicsModule>());
        m_app->Start();
        World& w = m_app->world();
        for (int i = 0; i < 20; ++i) {
            GameObject* go = w.CreateObject("Static" + std::to_string(i));
            go->transform().SetPosition(StaticBoxPosition(i));
            go->AddComponent<BoxCollider>()->SetSize(StaticBoxSize(i));
        }
        for (int i = 0; i < 5; ++i) {
            GameObject* go = w.CreateObject("Platform" + std::to_string(i));
            go->transform().SetPosition(PlatformPosition(i, 0));
            go->AddComponent<BoxCollider>()->SetSize({2, 0.2f, 2});
            Rigidbody* rb = go->AddComponent<Rigidbody>();
            rb->SetIsKinematic(true);
            m_platforms.push_back(rb);
        }
        if (figures) {
            std::string error;
            auto definition = FigureDefinition::LoadAsset(
                std::string(VX_DEFAULT_CONTENT) + "/figures/ragdoll.json", &error);
            if (!definition) throw std::runtime_error("figure definition: " + error);
            for (int figure = 0; figure < 2; ++figure) {
                GameObject* owner = w.CreateObject("Figure" + std::to_string(figure));
                owner->transform().SetPosition(Vec3(figure * 3.0f, 0.1f, 0));
                Figure* built = Figure::Build(*owner, definition, FigureOptions{}, true);
                for (Rigidbody* rb : built->bodies())
                    m_bodies.push_back(rb);
            }
            for (Rigidbody* rb : m_bodies)
                m_startPoses.emplace_back(rb->transform().localPosition(), rb->transform().localRotation());
            // The bodies and joints are made now, so that a copy of them can be taken.
            m_physics->Sync();
            return;
        }
        for (int figure = 0; figure < 2; ++figure) {
            Vec3 offset(figure * 3.0f, 0.5f, 0);
            std::vector<GameObject*> bones;
            for (int i = 0; i < c_boneCount; ++i) {
                const Bone& b = c_bones[i];
                GameObject* go = w.CreateObject(b.name, b.parent < 0 ? nullptr : bones[b.parent]);
                go->transform().SetPosition(b.position + offset);
                auto* cap = go->AddComponent<CapsuleCollider>();
                cap->SetRadius(b.radius);
                cap->SetHeight(b.height);
                cap->SetDirection(b.direction);
                Rigidbody* rb = go->AddComponent<Rigidbody>();
                rb->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
                m_bodies.push_back(rb);
                bones.push_back(go);
                if (b.parent >= 0) {
                    auto* j = go->AddComponent<CharacterJoint>();
                    j->SetConnectedBody(bones[b.parent]->GetComponent<Rigidbody>());
                    j->SetAnchor(go->transform().InverseTransformPoint(JointAnchorWorld(i) + offset));
                    j->SetSwingLimits(45, 45);
                    j->SetTwistLimits(-30, 30);
                }
            }
        }
    }
    ~EngineLevel() {
        m_app.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_content, ignored);
    }

    void Step() {
        ++m_step;
        for (int i = 0; i < 5; ++i)
            m_platforms[static_cast<size_t>(i)]->MovePosition(PlatformPosition(i, m_step));
        if (m_step % 50 == 0) {
            for (size_t i = 0; i < m_bodies.size(); ++i) {
                if (!m_figures) {
                    m_bodies[i]->SetVelocity({0, 6, 0});
                } else {
                    // Back where it started, at rest, and off again.
                    Transform& bone = m_bodies[i]->transform();
                    bone.SetLocalPosition(m_startPoses[i].first);
                    bone.SetLocalRotation(m_startPoses[i].second);
                    const float pelvis = i % c_boneCount == 0 ? 1.0f : 0.2f;
                    m_bodies[i]->SetVelocity(Vec3(c_launchX, c_launchY, 0) * pelvis);
                    m_bodies[i]->SetAngularVelocity(Vec3(0.0f));
                }
            }
        }
        m_physics->OnPhysicsStep(0.02f);
    }

    const std::vector<Rigidbody*>& bodies() const { return m_bodies; }

private:
    bool m_figures = false;
    std::filesystem::path m_content;
    std::unique_ptr<App> m_app;
    PhysicsModule* m_physics = nullptr;
    std::vector<Rigidbody*> m_platforms, m_bodies;
    std::vector<std::pair<Vec3, Quat>> m_startPoses;  // the figures' bones, local
    int m_step = 0;
};

// ---- the same world in plain Bullet ----------------------------------------------------------

class RawLevel {
public:
    /// With `figures`, the ragdolls are copies of the engine level's Figures' bodies and joints.
    explicit RawLevel(const EngineLevel* figures = nullptr)
        : m_dispatcher(&m_config),
          m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_config),
          m_filter(m_world) {
        UseAverageMaterialCombination();
        gContactBreakingThreshold = c_contactDistance;
        m_dispatcher.setDispatcherFlags(m_dispatcher.getDispatcherFlags() &
                                        ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
        m_world.getPairCache()->setOverlapFilterCallback(&m_filter);
        m_world.setGravity(btVector3(0, -9.81f, 0));
        m_world.getSolverInfo().m_numIterations = PhysicsSettings::solverIterations();
        m_world.setSynchronizeAllMotionStates(false);
        for (int i = 0; i < 20; ++i) {
            Vec3 s = StaticBoxSize(i) * 0.5f, p = StaticBoxPosition(i);
            auto* box = new btBoxShape(btVector3(s.x, s.y, s.z));
            box->setMargin(std::min(0.04f, std::min({s.x, s.y, s.z}) * 0.5f));
            m_shapes.emplace_back(box);
            auto* object = new btCollisionObject();
            object->setCollisionShape(box);
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            object->setFriction(0.6f);
            object->setRestitution(0);
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            m_world.addCollisionObject(object, c_groupStatic, CollisionMaskFor(c_groupStatic));
            m_statics.emplace_back(object);
        }
        for (int i = 0; i < 5; ++i) {
            Vec3 p = PlatformPosition(i, 0);
            m_platforms.push_back(
                AddBody(0, new btBoxShape(btVector3(1, 0.1f, 1)), btVector3(p.x, p.y, p.z), true));
        }
        if (figures) {
            CopyFigures(*figures);
            return;
        }
        for (int figure = 0; figure < 2; ++figure) {
            btVector3 offset(figure * 3.0f, 0.5f, 0);
            std::vector<btRigidBody*> bones;
            for (int i = 0; i < c_boneCount; ++i) {
                const Bone& b = c_bones[i];
                float cylinder = std::max(0.0f, b.height - 2 * b.radius);
                btCollisionShape* shape =
                    b.direction == 0 ? static_cast<btCollisionShape*>(new btCapsuleShapeX(b.radius, cylinder))
                                     : new btCapsuleShape(b.radius, cylinder);
                btRigidBody* rb =
                    AddBody(1, shape, btVector3(b.position.x, b.position.y, b.position.z) + offset, false);
                rb->setCcdMotionThreshold(b.radius * 0.5f);
                rb->setCcdSweptSphereRadius(b.radius);
                m_bodies.push_back(rb);
                bones.push_back(rb);
                if (b.parent >= 0) {
                    Vec3 a = JointAnchorWorld(i);
                    // The engine's joint frame for the default axes: X the twist axis (1, 0, 0),
                    // Z the swing axis (0, 1, 0), Y = Z × X.
                    btMatrix3x3 basis(1, 0, 0, 0, 0, 1, 0, -1, 0);
                    btTransform world(basis, btVector3(a.x, a.y, a.z) + offset);
                    btRigidBody* parent = bones[static_cast<size_t>(b.parent)];
                    auto* c =
                        new btConeTwistConstraint(*rb, *parent, rb->getWorldTransform().inverse() * world,
                                                  parent->getWorldTransform().inverse() * world);
                    c->setLimit(45 * math::c_deg2Rad, 45 * math::c_deg2Rad, 30 * math::c_deg2Rad, 0.9f, 0.3f,
                                1.0f);
                    m_world.addConstraint(c, true);
                    m_constraints.emplace_back(c);
                }
            }
        }
    }
    ~RawLevel() {
        for (auto& c : m_constraints)
            m_world.removeConstraint(c.get());
        for (auto& o : m_statics)
            m_world.removeCollisionObject(o.get());
        for (auto& b : m_owned)
            m_world.removeRigidBody(b.get());
    }

    void Step() {
        ++m_step;
        for (int i = 0; i < 5; ++i) {
            Vec3 p = PlatformPosition(i, m_step);
            m_platforms[static_cast<size_t>(i)]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        }
        if (m_step % 50 == 0)
            for (size_t i = 0; i < m_bodies.size(); ++i) {
                btRigidBody* rb = m_bodies[i];
                if (m_sleepDelay < 0) {
                    rb->setLinearVelocity(btVector3(0, 6, 0));
                } else {
                    // As the engine's teleport of a moved transform.
                    rb->setWorldTransform(m_startPoses[i]);
                    rb->setInterpolationWorldTransform(m_startPoses[i]);
                    m_world.updateSingleAabb(rb);
                    const btScalar pelvis = i % c_boneCount == 0 ? 1.0f : 0.2f;
                    rb->setLinearVelocity(btVector3(c_launchX, c_launchY, 0) * pelvis);
                    rb->setAngularVelocity(btVector3(0, 0, 0));
                }
                rb->activate(true);
            }
        m_world.stepSimulation(0.02f, 0, 0.02f);
        if (m_sleepDelay >= 0 && m_sleepDelay < gDeactivationTime) {
            // The engine's sleep delay: a body slow for that long wants to sleep.
            for (btRigidBody* rb : m_bodies)
                if (rb->getActivationState() == ACTIVE_TAG && rb->getDeactivationTime() > 0 &&
                    rb->getDeactivationTime() >= m_sleepDelay)
                    rb->setActivationState(WANTS_DEACTIVATION);
        }
    }

private:
    /// Fresh Bullet bodies and joints set up as the engine set up its figures' (the collision
    /// shapes, which Bullet never changes, are shared with the engine's world).
    void CopyFigures(const EngineLevel& engine) {
        m_world.getSolverInfo().m_numIterations = PhysicsSettings::solverIterations();
        std::vector<std::pair<const btRigidBody*, btRigidBody*>> copies;
        for (Rigidbody* body : engine.bodies()) {
            const btRigidBody* from = NativeBodyOf(*body);
            if (!from) throw std::runtime_error("a figure body was not built");
            const btScalar mass = from->getInvMass() > 0 ? 1 / from->getInvMass() : 0;
            const btVector3 inv = from->getInvInertiaDiagLocal();
            const btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0,
                                    inv.z() > 0 ? 1 / inv.z() : 0);
            btRigidBody::btRigidBodyConstructionInfo info(
                mass, nullptr, const_cast<btCollisionShape*>(from->getCollisionShape()), inertia);
            info.m_startWorldTransform = from->getWorldTransform();
            auto* rb = new btRigidBody(info);
            rb->setFlags(from->getFlags());
            rb->setCollisionFlags(from->getCollisionFlags());
            rb->setDamping(from->getLinearDamping(), from->getAngularDamping());
            rb->setFriction(from->getFriction());
            rb->setRestitution(from->getRestitution());
            rb->setRollingFriction(from->getRollingFriction());
            rb->setSpinningFriction(from->getSpinningFriction());
            rb->setSleepingThresholds(from->getLinearSleepingThreshold(),
                                      from->getAngularSleepingThreshold());
            rb->setCcdMotionThreshold(from->getCcdMotionThreshold());
            rb->setCcdSweptSphereRadius(from->getCcdSweptSphereRadius());
            rb->setLinearFactor(from->getLinearFactor());
            rb->setAngularFactor(from->getAngularFactor());
            const btBroadphaseProxy* proxy = from->getBroadphaseHandle();
            m_world.addRigidBody(rb, proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
            rb->setGravity(from->getGravity());
            m_owned.emplace_back(rb);
            m_bodies.push_back(rb);
            m_startPoses.push_back(from->getWorldTransform());
            copies.emplace_back(from, rb);
            m_sleepDelay = std::clamp(body->sleepDelay(), 0.0f, static_cast<float>(gDeactivationTime));
        }
        auto copyOf = [&](const btRigidBody& from) -> btRigidBody& {
            for (auto& [original, copy] : copies)
                if (original == &from) return *copy;
            return btTypedConstraint::getFixedBody();
        };
        std::vector<const btTypedConstraint*> done;
        for (auto& [from, copy] : copies) {
            for (int i = 0; i < from->getNumConstraintRefs(); ++i) {
                const btTypedConstraint* c = const_cast<btRigidBody*>(from)->getConstraintRef(i);
                if (std::find(done.begin(), done.end(), c) != done.end()) continue;
                done.push_back(c);
                btRigidBody& a = copyOf(c->getRigidBodyA());
                btRigidBody& b = copyOf(c->getRigidBodyB());
                btTypedConstraint* made = nullptr;
                if (c->getConstraintType() == CONETWIST_CONSTRAINT_TYPE) {
                    auto* ct = static_cast<const btConeTwistConstraint*>(c);
                    auto* n = new btConeTwistConstraint(a, b, ct->getAFrame(), ct->getBFrame());
                    n->setLimit(ct->getSwingSpan1(), ct->getSwingSpan2(), ct->getTwistSpan(),
                                ct->getLimitSoftness(), ct->getBiasFactor(), ct->getRelaxationFactor());
                    made = n;
                } else if (c->getConstraintType() == HINGE_CONSTRAINT_TYPE) {
                    auto* h = const_cast<btHingeConstraint*>(static_cast<const btHingeConstraint*>(c));
                    auto* n = new btHingeConstraint(a, b, h->getFrameOffsetA(), h->getFrameOffsetB());
                    if (h->hasLimit())
                        n->setLimit(h->getLowerLimit(), h->getUpperLimit(), h->getLimitSoftness(),
                                    h->getLimitBiasFactor(), h->getLimitRelaxationFactor());
                    made = n;
                } else {
                    throw std::runtime_error("a figure joint of a kind the copy does not know");
                }
                made->setOverrideNumSolverIterations(c->getOverrideNumSolverIterations());
                // Jointed bones do not collide, as in the engine.
                m_world.addConstraint(made, true);
                m_constraints.emplace_back(made);
            }
        }
    }

    btRigidBody* AddBody(float mass, btCollisionShape* shape, const btVector3& at, bool kinematic) {
        m_shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        auto* rb = new btRigidBody(info);
        rb->setFriction(0.6f);
        rb->setRestitution(0);
        int group = c_groupDynamic;
        if (kinematic) {
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->setActivationState(DISABLE_DEACTIVATION);
            group = c_groupKinematic;
        } else {
            // The engine's damping for no drag and an angular drag of 0.05 per second.
            const float dt = Time::c_fixedDeltaTime;
            const float keep = 1.0f - 0.05f * dt;
            rb->setDamping(0, btScalar(1.0 - std::pow(static_cast<double>(keep), 1.0 / dt)));
        }
        m_world.addRigidBody(rb, group, CollisionMaskFor(group));
        m_owned.emplace_back(rb);
        return rb;
    }

    /// Bullet's world with a flag that is up while CCD sweeps run, as the engine's.
    class SweepingWorld final : public btDiscreteDynamicsWorld {
    public:
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        bool sweeping() const { return m_sweeping; }

    protected:
        void createPredictiveContacts(btScalar timeStep) override {
            m_sweeping = true;
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            m_sweeping = false;
        }
        void integrateTransforms(btScalar timeStep) override {
            m_sweeping = true;
            btDiscreteDynamicsWorld::integrateTransforms(timeStep);
            m_sweeping = false;
        }

    private:
        bool m_sweeping = false;
    };

    /// The groups and masks, and sweeps that look only at what does not move by itself, as the
    /// engine's filter checks them (every object here is on layer 0 and has one shape).
    class Filter final : public btOverlapFilterCallback {
    public:
        explicit Filter(const SweepingWorld& world) : m_world(world) {}
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
            auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
            auto movesByItself = [](const btCollisionObject* o) {
                return btRigidBody::upcast(o) && !o->isStaticOrKinematicObject();
            };
            return !(m_world.sweeping() && movesByItself(o0) && movesByItself(o1));
        }

    private:
        const SweepingWorld& m_world;
    };

    btDefaultCollisionConfiguration m_config;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    SweepingWorld m_world;
    Filter m_filter;
    std::vector<std::unique_ptr<btCollisionShape>> m_shapes;
    std::vector<std::unique_ptr<btRigidBody>> m_owned;
    std::vector<std::unique_ptr<btCollisionObject>> m_statics;
    std::vector<std::unique_ptr<btTypedConstraint>> m_constraints;
    std::vector<btRigidBody*> m_platforms, m_bodies;
    std::vector<btTransform> m_startPoses;  // the figures' bones
    float m_sleepDelay = -1;                // the figures' sleep delay; < 0: Bullet's own
    int m_step = 0;
};

int64_t ThreadCpuNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void BM_EngineStep(benchmark::State& state) {
    EngineLevel level;
    for (int i = 0; i < 10; ++i)
        level.Step();
    for (auto _ : state)
        level.Step();
}
BENCHMARK(BM_EngineStep);

void BM_RawBulletStep(benchmark::State& state) {
    RawLevel level;
    for (int i = 0; i < 10; ++i)
        level.Step();
    for (auto _ : state)
        level.Step();
}
BENCHMARK(BM_RawBulletStep);

void BM_EngineOverRaw(benchmark::State& state) {
    EngineLevel engine;
    RawLevel raw;
    for (int i = 0; i < 10; ++i) {
        engine.Step();
        raw.Step();
    }
    // The thread's own CPU time, so that the time others' processes take the core away during
    // a step counts for neither side.
    int64_t engineTime = 0, rawTime = 0;
    for (auto _ : state) {
        int64_t t0 = ThreadCpuNanoseconds();
        engine.Step();
        int64_t t1 = ThreadCpuNanoseconds();
        raw.Step();
        int64_t t2 = ThreadCpuNanoseconds();
        engineTime += t1 - t0;
        rawTime += t2 - t1;
    }
    state.counters["engine_over_raw"] =
        rawTime > 0 ? static_cast<double>(engineTime) / static_cast<double>(rawTime) : 0.0;
}
BENCHMARK(BM_EngineOverRaw);

void BM_FigureEngineStep(benchmark::State& state) {
    EngineLevel level(true);
    for (int i = 0; i < 10; ++i)
        level.Step();
    for (auto _ : state)
        level.Step();
}
BENCHMARK(BM_FigureEngineStep);

void BM_FigureEngineOverRaw(benchmark::State& state) {
    EngineLevel engine(true);
    RawLevel raw(&engine);
    for (int i = 0; i < 10; ++i) {
        engine.Step();
        raw.Step();
    }
    int64_t engineTime = 0, rawTime = 0;
    for (auto _ : state) {
        int64_t t0 = ThreadCpuNanoseconds();
        engine.Step();
        int64_t t1 = ThreadCpuNanoseconds();
        raw.Step();
        int64_t t2 = ThreadCpuNanoseconds();
        engineTime += t1 - t0;
        rawTime += t2 - t1;
    }
    state.counters["engine_over_raw"] =
        rawTime > 0 ? static_cast<double>(engineTime) / static_cast<double>(rawTime) : 0.0;
    state.counters["solver_iterations"] = PhysicsSettings::solverIterations();
}
BENCHMARK(BM_FigureEngineOverRaw);

}  // namespace

BENCHMARK_MAIN();
