/*
 * Checks how a Rigidbody moves under constraints, forces, drag, teleports, kinematic platforms and
 * joints, and that raycasts and scene loading give the expected objects and values. Tests set up a
 * PhysicsTestWorld, run steps of 0.02 s and compare poses or velocities with numbers worked out
 * from that step. Pushes and platform moves that must happen in step with the physics come from
 * small local components in FixedUpdate. Poses are read through the Rigidbody, the transform or
 * the native Bullet body, which have to agree.
 */
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <vector>

#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/PhysicsTestWorld.h"

namespace vx {
namespace {

using test_support::PhysicsTestWorld;

TEST(RigidbodyTest, FreezeAllHoldsStillUnderGravityButTheTransformStillMovesIt) {
    PhysicsTestWorld w;
    Rigidbody* rb = nullptr;
    GameObject* box = w.DynamicBox("Box", {1, 5, 2}, {1, 1, 1}, &rb);
    rb->SetConstraints(RigidbodyConstraints::FreezeAll);
    // The turn is made after freezing, so it also has to get past the constraints, as the later
    // move does.
    box->transform().SetEulerAngles({0, 30, 0});
    const Quat rotation = box->transform().rotation();
    w.Steps(50);
    // Exact equality on purpose: a frozen pose must come back bit for bit, without drift from
    // gravity or from conversions.
    EXPECT_EQ(box->transform().position(), Vec3(1, 5, 2));
    EXPECT_EQ(box->transform().rotation(), rotation);

    box->transform().SetPosition({-3, 7, 0});
    w.Steps(20);
    EXPECT_EQ(box->transform().position(), Vec3(-3, 7, 0));
}

TEST(RigidbodyTest, FreezePositionZKeepsABodyInItsPlane) {
    PhysicsTestWorld w;
    // A slanted ramp that would push the ball sideways in Z.
    GameObject* ramp = w.StaticBox("Ramp", {0, 0, 0}, {10, 1, 10});
    // The 20° tilt about X pushes the ball along Z, the 10° tilt about Z pushes it along X. One
    // push must be blocked and the other must still work.
    ramp->transform().SetEulerAngles({20, 0, 10});
    Rigidbody* rb = nullptr;
    w.DynamicSphere("Ball", {0, 2, 0.5f}, 0.3f, &rb);
    rb->SetConstraints(RigidbodyConstraints::FreezePositionZ);
    rb->SetVelocity({2, 0, 3});  // the Z part is masked out
    w.Steps(100);
    // Compared exactly, so a constraint that lets Z drift and then corrects it would fail.
    EXPECT_EQ(rb->position().z, 0.5f);
    EXPECT_EQ(rb->velocity().z, 0.0f);
    EXPECT_NE(rb->position().x, 0.0f);
}

// One push along X and the speed it must give after a second. With everyStep the push is repeated
// in each step, otherwise it is given in the first step alone.
struct ForceCase {
    const char* name;
    ForceMode mode;
    float mass;
    float amount;
    bool everyStep;
    float expectedSpeed;
};

TEST(RigidbodyTest, ForceModesChangeVelocityAsTheirDefinitionSays) {
    const ForceCase cases[] = {
        {"force 20 on 1 kg for 1 s", ForceMode::Force, 1, 20, true, 20},
        {"force 20 on 4 kg for 1 s", ForceMode::Force, 4, 20, true, 5},
        {"acceleration 20 on 4 kg for 1 s", ForceMode::Acceleration, 4, 20, true, 20},
        {"impulse 20 on 4 kg once", ForceMode::Impulse, 4, 20, false, 5},
        {"velocity change 20 on 4 kg once", ForceMode::VelocityChange, 4, 20, false, 20},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsTestWorld w;
        Rigidbody* rb = nullptr;
        GameObject* box = w.DynamicBox("Box", {0, 0, 0}, {1, 1, 1}, &rb);
        rb->SetMass(c.mass);
        rb->SetUseGravity(false);
        class Pusher final : public Component {
        public:
            // A local class cannot use the test's local variables, and AddComponent builds it
            // without arguments, so the body and the case are handed over through fields before
            // the first step.
            Rigidbody* rb = nullptr;
            ForceCase c{};
            int steps = 0;
            void FixedUpdate() override {
                // Force and Acceleration act over the step's 0.02 s: 50 steps of 20 add up to 20
                // m/s, or to 5 when a force is divided by 4 kg. Impulse and VelocityChange act at
                // once, so repeating them would multiply the result by 50.
                if (c.everyStep || steps == 0) rb->AddForce({c.amount, 0, 0}, c.mode);
                ++steps;
            }
        };
        auto* pusher = box->AddComponent<Pusher>();
        pusher->rb = rb;
        pusher->c = c;
        w.Steps(50);
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-3f);
        EXPECT_EQ(rb->velocity().y, 0.0f);
    }
}

TEST(RigidbodyTest, DragSlowsByItsRatePerSecond) {
    PhysicsTestWorld w;
    Rigidbody* rb = nullptr;
    w.DynamicBox("Box", {0, 0, 0}, {1, 1, 1}, &rb);
    rb->SetUseGravity(false);
    rb->SetDrag(1);
    rb->SetVelocity({10, 0, 0});
    w.Steps(1);
    // Expects 9.8. Exponential decay would give 10 · e^-0.02 ≈ 9.802, which the tolerance of 0.001
    // tells apart, so the linear form of the drag is pinned too.
    EXPECT_NEAR(rb->velocity().x, 10 * (1 - 1 * 0.02f), 1e-3f);
}

TEST(RigidbodyTest, TeleportThroughTheTransformKeepsVelocity) {
    PhysicsTestWorld w;
    Rigidbody* rb = nullptr;
    GameObject* box = w.DynamicBox("Box", {0, 0, 0}, {1, 1, 1}, &rb);
    rb->SetUseGravity(false);
    rb->SetVelocity({3, 0, 0});
    w.Steps(1);
    box->transform().SetPosition({10, 0, 0});
    w.Steps(1);
    // The teleport is taken over before the step moves the body, so the 0.06 m of this step is
    // added to the new place: 10.06.
    EXPECT_NEAR(box->transform().position().x, 10 + 3 * 0.02f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 3, 1e-5f);
}

// A detection mode and whether it must keep the bullet on the near side of the wall at x = 5.
struct CcdCase {
    CollisionDetectionMode mode;
    bool stopped;
};

TEST(RigidbodyTest, ContinuousDetectionStopsAFastSmallBodyAtAThinWall) {
    for (CcdCase c : {CcdCase{CollisionDetectionMode::ContinuousDynamic, true},
                      CcdCase{CollisionDetectionMode::Discrete, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        PhysicsTestWorld w;
        w.StaticBox("Wall", {5, 0, 0}, {0.05f, 4, 4});
        Rigidbody* rb = nullptr;
        w.DynamicSphere("Bullet", {0, 0, 0}, 0.05f, &rb);
        rb->SetUseGravity(false);
        rb->SetCollisionDetectionMode(c.mode);
        // Discrete positions run 0, 3, 6, and the wall spans just 4.975 to 5.025. No step ends
        // with the 0.05 m ball touching it, so a check of end positions alone misses it.
        rb->SetVelocity({150, 0, 0});  // 3 m per step
        w.Steps(10);
        EXPECT_EQ(rb->position().x < 5.0f, c.stopped) << "x = " << rb->position().x;
    }
}

TEST(RigidbodyTest, KinematicPlatformMovedByMovePositionCarriesWhatStandsOnIt) {
    PhysicsTestWorld w;
    GameObject* platform = w.StaticBox("Platform", {0, 0, 0}, {6, 0.5f, 6});
    // Adding a body to the static box makes it a kinematic one that MovePosition can drive.
    Rigidbody* pr = platform->AddComponent<Rigidbody>();
    pr->SetIsKinematic(true);
    Rigidbody* rb = nullptr;
    w.DynamicBox("Crate", {0, 0.75f, 0}, {1, 1, 1}, &rb);
    w.Steps(20);  // settle
    // Settling may shift the crate slightly, so its travel is measured from here and not from 0.
    const float startX = rb->position().x;

    class Mover final : public Component {
    public:
        Rigidbody* body = nullptr;
        float x = 0;
        void FixedUpdate() override {
            x += 1.0f * 0.02f;  // 1 m/s
            // The target advances 0.02 m per step, so the platform has a speed that friction can
            // pass on to the crate. After 100 steps both should have gone 2 m.
            body->MovePosition({x, 0, 0});
        }
    };
    platform->AddComponent<Mover>()->body = pr;
    w.Steps(100);
    EXPECT_NEAR(platform->transform().position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(rb->position().x - startX, 2.0f, 0.1f);
    EXPECT_NEAR(rb->position().y, 0.75f, 0.05f);
}

TEST(RigidbodyTest, KinematicPlatformPushesABodyInItsWay) {
    PhysicsTestWorld w;
    w.StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    GameObject* pusher = w.StaticBox("Pusher", {-2, 0.5f, 0}, {1, 1, 1});
    Rigidbody* pr = pusher->AddComponent<Rigidbody>();
    pr->SetIsKinematic(true);
    Rigidbody* rb = nullptr;
    w.DynamicBox("Crate", {0, 0.5f, 0}, {1, 1, 1}, &rb);
    class Mover final : public Component {
    public:
        Rigidbody* body = nullptr;
        float x = -2;
        void FixedUpdate() override {
            // 0.04 m per step takes the pusher from -2 to 2 in 100 steps.
            x += 2.0f * 0.02f;
            body->MovePosition({x, 0.5f, 0});
        }
    };
    pusher->AddComponent<Mover>()->body = pr;
    w.Steps(100);  // the pusher ends at x = 2
    // The pusher's front face ends at 2.5 and the crate is 0.5 m from centre to side, so its
    // centre must be near 3. The 0.1 m of slack allows for a little overlap.
    EXPECT_GT(rb->position().x, 2.9f);
}

TEST(RigidbodyTest, BodyInsideABoneHierarchyEndsOnItsOwnPose) {
    PhysicsTestWorld w;
    w.StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Rigidbody* upper = nullptr;
    GameObject* thigh = w.DynamicBox("Thigh", {0, 3, 0}, {0.3f, 1, 0.3f}, &upper);
    // The shin is a child of the thigh but has a body of its own, so both the hierarchy and the
    // simulation have a say in its pose.
    GameObject* shin = w.Object("Shin", {0.5f, 2, 0}, thigh);
    shin->AddComponent<BoxCollider>()->SetSize({0.3f, 1, 0.3f});
    Rigidbody* lower = shin->AddComponent<Rigidbody>();
    lower->SetVelocity({4, 0, 0});
    // The thigh falls in this same step. If its new pose were written after the shin's, it would
    // carry the child along and put the shin off its simulated place.
    w.Steps(1);
    btRigidBody* nb = NativeBodyOf(*lower);
    ASSERT_NE(nb, nullptr);
    // The pose held by Bullet is the reference; the transform has to match it, not a pose derived
    // from the parent.
    const btVector3& o = nb->getWorldTransform().getOrigin();
    EXPECT_NEAR(shin->transform().position().x, o.x(), 1e-5f);
    EXPECT_NEAR(shin->transform().position().y, o.y(), 1e-5f);
    EXPECT_NEAR(shin->transform().position().x, 0.5f + 4 * 0.02f, 1e-4f);
    // The child's velocity must not reach the parent's body, as no joint links the two.
    EXPECT_EQ(upper->velocity().x, 0.0f);
}

TEST(RigidbodyTest, CharacterJointHoldsTwoBodiesTogether) {
    PhysicsTestWorld w;
    GameObject* top = w.DynamicBox("Top", {0, 5, 0}, {0.2f, 0.2f, 0.2f});
    top->GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeAll);
    Rigidbody* armBody = nullptr;
    GameObject* arm = w.DynamicBox("Arm", {0.6f, 5, 0}, {1, 0.2f, 0.2f}, &armBody);
    auto* joint = arm->AddComponent<CharacterJoint>();
    joint->SetConnectedBody(top->GetComponent<Rigidbody>());
    // The anchor is the arm's left end. In world space it is (0.1, 5, 0), on the right face of the
    // top box.
    joint->SetAnchor({-0.5f, 0, 0});
    // The twist axis runs along the arm, so drooping under gravity is a swing and meets the 60°
    // limit.
    joint->SetAxis({1, 0, 0});
    joint->SetSwingLimits(60, 60);
    w.Steps(100);
    EXPECT_EQ(w.physics().jointCount(), 1);
    // The arm swung down but its anchor stayed at the top body.
    Vec3 anchor = arm->transform().TransformPoint({-0.5f, 0, 0});
    EXPECT_NEAR(glm::length(anchor - Vec3(0.1f, 5, 0)), 0.0f, 0.1f);
    // It drooped as far as the 60° swing limit lets it, not down to hanging straight.
    float droop = 360.0f - arm->transform().eulerAngles().z;
    EXPECT_GT(droop, 45.0f);
    EXPECT_LT(droop, 66.0f);
}

// Builds a fresh world with six tilted, moving boxes and two jointed capsules, runs 3 s and
// returns the final poses. Each of the eight bodies adds seven floats, three for position and four
// for rotation, 56 in all.
std::vector<float> RunPile() {
    PhysicsTestWorld w;
    w.StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    for (int i = 0; i < 6; ++i) {
        Rigidbody* rb = nullptr;
        GameObject* go =
            w.DynamicBox("Box" + std::to_string(i), {0.3f * i, 1.0f + 1.1f * i, 0.1f * i}, {1, 1, 1}, &rb);
        go->transform().SetEulerAngles({10.0f * i, 5, 0});
        rb->SetVelocity({1, 0, -0.5f});
    }
    GameObject* a = w.Object("Link", {3, 4, 0});
    a->AddComponent<CapsuleCollider>()->SetHeight(1);
    a->AddComponent<Rigidbody>();
    GameObject* b = w.Object("Link2", {3, 3, 0});
    b->AddComponent<CapsuleCollider>()->SetHeight(1);
    b->AddComponent<Rigidbody>()->SetAngularVelocity({0, 0, 3});
    auto* j = b->AddComponent<CharacterJoint>();
    j->SetConnectedBody(a->GetComponent<Rigidbody>());
    j->SetAnchor({0, 0.5f, 0});
    w.Steps(150);
    std::vector<float> out;
    // The poses are listed in the order of this search, so that order has to repeat between runs
    // as well as the motion.
    for (Rigidbody* rb : w.world().FindObjectsOfType<Rigidbody>()) {
        Vec3 p = rb->position();
        Quat q = rb->rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(RigidbodyTest, SameRunTwiceGivesBitIdenticalPoses) {
    std::vector<float> first = RunPile();
    std::vector<float> second = RunPile();
    // Must come first, since memcmp reads first.size() floats from both vectors.
    ASSERT_EQ(first.size(), second.size());
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would count as different.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST(RigidbodyTest, RaycastIgnoresLayerTwoAndFindsWhatIsBehind) {
    PhysicsTestWorld w;
    GameObject* hidden = w.StaticBox("Hidden", {0, 0, 2}, {2, 2, 0.5f});
    hidden->SetLayer(Physics::c_ignoreRaycastLayer);
    GameObject* wall = w.StaticBox("Wall", {0, 0, 5}, {2, 2, 0.5f});
    RaycastHit hit;
    // Without a mask argument the ray skips the hidden box, though its front face at 1.75 is
    // nearer than the wall's at 5 - 0.25 = 4.75.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
    EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.transform, &wall->transform());
    // A reach of 4 ends short of the wall, and the hidden box still does not count, so nothing is
    // hit.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.0f));
    // An explicit mask of all layers brings the hidden box back, and the nearest hit wins.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, Physics::c_allLayers));
    EXPECT_EQ(hit.collider->gameObject().name(), "Hidden");
}

TEST(RigidbodyTest, SceneFilesCreateBodiesCollidersAndJointsWithTheirFields) {
    PhysicsTestWorld w(R"({"objects": [
      {"name": "Pelvis", "position": [0, 2, 0], "components": [
        {"type": "Rigidbody", "mass": 3, "drag": 0.5, "angularDrag": 2, "useGravity": false,
         "isKinematic": false, "constraints": 8, "collisionDetection": 2, "interpolate": true},
        {"type": "CapsuleCollider", "radius": 0.2, "height": 0.8, "direction": 0, "center": [0, 0.1, 0],
         "friction": 0.3, "bounciness": 0.1}],
       "children": [{"name": "Spine", "position": [0, 0.5, 0], "components": [
         {"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.25, "isTrigger": false},
         {"type": "CharacterJoint", "connectedBody": "Pelvis#Rigidbody", "anchor": [0, -0.25, 0],
          "axis": [0, 1, 0], "swingAxis": [1, 0, 0], "lowTwistLimit": -10, "highTwistLimit": 30,
          "swing1Limit": 20, "swing2Limit": 25}]}]}]})");
    GameObject* pelvis = w.world().Find("Pelvis");
    ASSERT_NE(pelvis, nullptr);
    auto* rb = pelvis->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->mass(), 3.0f);
    // Scene files store enums as numbers: 8 has to mean FreezePositionZ and 2 ContinuousDynamic.
    // Renumbering either enum would change what existing scenes mean.
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezePositionZ);
    EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::ContinuousDynamic);
    EXPECT_EQ(rb->interpolation(), RigidbodyInterpolation::Interpolate);
    auto* cap = pelvis->GetComponent<CapsuleCollider>();
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->direction(), 0);
    EXPECT_EQ(cap->center(), Vec3(0, 0.1f, 0));
    auto* joint = w.world().Find("Pelvis/Spine")->GetComponent<CharacterJoint>();
    ASSERT_NE(joint, nullptr);
    // The text "Pelvis#Rigidbody" names an object and a component type, and must resolve to the
    // very body found above.
    EXPECT_EQ(joint->connectedBody(), rb);
    EXPECT_EQ(joint->highTwistLimit(), 30.0f);
    w.Steps(2);
    // Both objects have a Rigidbody, and their colliders add no further bodies.
    EXPECT_EQ(w.physics().bodyCount(), 2);
    EXPECT_EQ(w.physics().jointCount(), 1);
}

}  // namespace
}  // namespace vx
