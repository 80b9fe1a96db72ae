// Per-body sleeping, rolling friction, inertia, ignored pairs and joints with a fixed rest pose.

#include <gtest/gtest.h>

#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsTestWorld.h"

namespace vx {
namespace {

using test_support::PhysicsTestWorld;

/// Steps until the body sleeps; the number of steps, or -1 within `limit` steps.
int StepsUntilAsleep(PhysicsTestWorld& w, Rigidbody& rb, int limit) {
    for (int i = 1; i <= limit; ++i) {
        w.Steps(1);
        if (rb.IsSleeping()) return i;
    }
    return -1;
}

TEST(BodySettingsTest, SleepDelayDecidesHowSoonARestingBodySleeps) {
    struct Case {
        float delay;
        int earliest, latest;  // steps after it came to rest on the ground
    };
    for (const Case& c : {Case{2.0f, 95, 115}, Case{0.5f, 20, 40}, Case{0.0f, 1, 8}}) {
        SCOPED_TRACE(c.delay);
        PhysicsTestWorld w;
        w.StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
        Rigidbody* rb = nullptr;
        w.DynamicBox("Box", {0, 0.5f, 0}, {1, 1, 1}, &rb);
        rb->SetSleepDelay(c.delay);
        int steps = StepsUntilAsleep(w, *rb, 200);
        EXPECT_GE(steps, c.earliest);
        EXPECT_LE(steps, c.latest);
    }
}

TEST(BodySettingsTest, AMovingBodyDoesNotSleepWhateverItsDelay) {
    PhysicsTestWorld w;
    Rigidbody* rb = nullptr;
    w.DynamicBox("Box", {0, 0, 0}, {1, 1, 1}, &rb);
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 0});
    rb->SetSleepDelay(0);
    rb->SetSleepThresholds(0.5f, 0.5f);
    EXPECT_EQ(StepsUntilAsleep(w, *rb, 50), -1);
    // Raised thresholds count the same speed as rest.
    rb->SetSleepThresholds(2.0f, 0.5f);
    EXPECT_GT(StepsUntilAsleep(w, *rb, 20), 0);
    EXPECT_EQ(rb->velocity(), Vec3(0.0f));
}

TEST(BodySettingsTest, JointedBodiesSleepOnlyTogether) {
    PhysicsTestWorld w;
    w.StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody* resting = nullptr;
    Rigidbody* swinging = nullptr;
    w.DynamicBox("Resting", {0, 0.1f, 0}, {1, 0.2f, 1}, &resting);
    GameObject* arm = w.DynamicBox("Swinging", {0, 0.1f, 2}, {0.2f, 0.2f, 0.2f}, &swinging);
    auto* joint = arm->AddComponent<CharacterJoint>();
    joint->SetConnectedBody(resting);
    joint->SetAnchor({0, 0, -1.5f});
    joint->SetSwingLimits(180, 180);
    resting->SetSleepDelay(0.1f);
    swinging->SetUseGravity(false);
    swinging->SetVelocity({2, 0, 0});
    swinging->SetAngularDrag(0);
    w.Steps(20);
    EXPECT_FALSE(resting->IsSleeping()) << "its partner still swings";
    EXPECT_FALSE(swinging->IsSleeping());
}

TEST(BodySettingsTest, SettingAVelocityWakesASleepingBody) {
    // A push replaces the velocities of the bodies it sets: each of them must move from then on,
    // whatever the new value, and a zero one too (which Bullet would otherwise leave asleep).
    struct Case {
        const char* name;
        Vec3 linear, angular;
        bool setLinear, setAngular;
    };
    for (const Case& c : {Case{"up", {0, 3, 0}, {}, true, false}, Case{"zero", {}, {}, true, false},
                          Case{"spin", {}, {0, 4, 0}, false, true}, Case{"zero spin", {}, {}, false, true}}) {
        SCOPED_TRACE(c.name);
        PhysicsTestWorld w;
        w.StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
        Rigidbody* rb = nullptr;
        w.DynamicBox("Box", {0, 0.5f, 0}, {1, 1, 1}, &rb);
        rb->SetSleepDelay(0.1f);
        ASSERT_GT(StepsUntilAsleep(w, *rb, 200), 0);
        if (c.setLinear) rb->SetVelocity(c.linear);
        if (c.setAngular) rb->SetAngularVelocity(c.angular);
        EXPECT_FALSE(rb->IsSleeping());
        w.Steps(1);
        EXPECT_FALSE(rb->IsSleeping());
        if (c.linear.y > 0) {
            EXPECT_GT(rb->position().y, 0.52f);
        }
        if (c.angular.y > 0) {
            EXPECT_GT(rb->angularVelocity().y, 3.0f);
        }
    }
}

TEST(BodySettingsTest, RollingFrictionStopsARollingBall) {
    float travelled[2];
    for (int i = 0; i < 2; ++i) {
        PhysicsTestWorld w;
        w.StaticBox("Ground", {0, -0.5f, 0}, {200, 1, 10});
        Rigidbody* rb = nullptr;
        w.DynamicSphere("Ball", {0, 0.25f, 0}, 0.25f, &rb);
        rb->SetRollingFriction(i == 0 ? 0.0f : 0.1f);
        rb->SetAngularDrag(0);
        rb->SetVelocity({3, 0, 0});
        rb->SetAngularVelocity({0, 0, -12});  // rolling, not sliding
        w.Steps(150);
        travelled[i] = rb->position().x;
    }
    EXPECT_GT(travelled[0], 7.0f) << "a free ball rolls on";
    EXPECT_LT(travelled[1], travelled[0] * 0.5f);
}

TEST(BodySettingsTest, InertiaScaleSlowsTheSpinOfAnAngularImpulse) {
    float spin[2];
    for (int i = 0; i < 2; ++i) {
        PhysicsTestWorld w;
        Rigidbody* rb = nullptr;
        w.DynamicBox("Box", {0, 0, 0}, {1, 1, 1}, &rb);
        rb->SetUseGravity(false);
        rb->SetAngularDrag(0);
        rb->SetInertiaScale(i == 0 ? 1.0f : 4.0f);
        rb->AddTorque({0, 1, 0}, ForceMode::Impulse);
        w.Steps(1);
        spin[i] = rb->angularVelocity().y;
    }
    // A unit box of mass 1 has inertia 1/6 about each axis.
    EXPECT_NEAR(spin[0], 6.0f, 0.01f);
    EXPECT_NEAR(spin[1], 1.5f, 0.01f);
}

TEST(BodySettingsTest, ACompoundSpinsAboutItsPrincipalAxes) {
    // Two small boxes of a body on its diagonal in XY: a dumbbell that turns easily about that
    // diagonal and hard about the other one, which its diagonal-only inertia in X and Y would miss.
    PhysicsTestWorld w;
    GameObject* root = w.Object("Dumbbell", {0, 0, 0});
    GameObject* ends[2] = {w.Object("A", {0.5f, 0.5f, 0}, root), w.Object("B", {-0.5f, -0.5f, 0}, root)};
    for (GameObject* end : ends)
        end->AddComponent<BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
    Rigidbody* rb = root->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0);
    w.Steps(1);
    // About its own axis (1, 1, 0)/√2 the dumbbell has only its boxes' inertia: 2 · 0.5 · 0.08 / 12.
    const Vec3 axis = glm::normalize(Vec3(1, 1, 0));
    rb->AddTorque(axis * 0.01f, ForceMode::Impulse);
    w.Steps(1);
    EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.01f / (0.08f / 12), 0.02f);
    EXPECT_NEAR(glm::dot(glm::normalize(rb->angularVelocity()), axis), 1.0f, 1e-4f);
    // The object keeps its pose apart from the spin: the boxes stay on the turning diagonal.
    EXPECT_NEAR(root->transform().position().x, 0, 1e-4f);
    EXPECT_NEAR(glm::dot(glm::normalize(ends[0]->transform().position()), axis), 1.0f, 1e-3f);

    // About the axis across it the boxes are 0.707 m from it: 2 · 0.5 · 0.5 plus theirs.
    rb->SetAngularVelocity(Vec3(0.0f));
    const Vec3 across = glm::normalize(Vec3(1, -1, 0));
    const Quat before = root->transform().rotation();
    rb->AddTorque(across * 0.01f, ForceMode::Impulse);
    w.Steps(1);
    EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.01f / (0.5f + 0.08f / 12), 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(rb->angularVelocity()), across), 1.0f, 1e-4f);
    EXPECT_LT(glm::angle(glm::inverse(before) * root->transform().rotation()), 0.02f * 0.03f);
}

TEST(BodySettingsTest, IgnoredPairsPassThroughUntilTheyCollideAgain) {
    PhysicsTestWorld w;
    Rigidbody* floor = nullptr;
    Rigidbody* box = nullptr;
    w.DynamicBox("Floor", {0, 0, 0}, {4, 0.2f, 4}, &floor);
    floor->SetIsKinematic(true);
    w.DynamicBox("Box", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, &box);
    box->IgnoreCollision(*floor);
    EXPECT_TRUE(floor->IsIgnoringCollision(*box));
    w.Steps(30);
    EXPECT_LT(box->position().y, -0.5f) << "fell through the floor it ignores";

    box->SetPosition({0, 1, 0});
    box->SetVelocity(Vec3(0.0f));
    floor->IgnoreCollision(*box, false);
    w.Steps(60);
    EXPECT_NEAR(box->position().y, 0.35f, 0.05f) << "lands on it again";
}

TEST(BodySettingsTest, AFixedRestPoseIgnoresWhereTheBodiesAreWhenTheJointIsMade) {
    PhysicsTestWorld w;
    Rigidbody* top = nullptr;
    w.DynamicBox("Top", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, &top);
    top->SetConstraints(RigidbodyConstraints::FreezeAll);
    // The arm starts well away from the pivot that its rest pose names.
    Rigidbody* armBody = nullptr;
    GameObject* arm = w.DynamicBox("Arm", {1.5f, 3.5f, 0}, {0.2f, 1, 0.2f}, &armBody);
    armBody->SetUseGravity(false);
    armBody->SetDrag(5);
    auto* joint = arm->AddComponent<HingeJoint>();
    joint->SetConnectedBody(top);
    joint->SetAnchor({0, 0.5f, 0});
    joint->SetAxis({0, 0, 1});
    joint->SetLimits(true, -5, 5);
    joint->SetRestPose({0, -0.1f, 0}, math::Identity());
    joint->SetSolverIterations(30);
    w.Steps(150);
    // Pulled to hang straight below the top body's underside.
    Vec3 pivot = arm->transform().TransformPoint({0, 0.5f, 0});
    EXPECT_NEAR(glm::length(pivot - Vec3(0, 4.9f, 0)), 0.0f, 0.02f);
    // Straight down, give or take the ±5° of the limits (0.5 m · tan 5° ≈ 0.044 m).
    EXPECT_NEAR(arm->transform().position().y, 4.4f, 0.03f);
    EXPECT_NEAR(arm->transform().position().x, 0.0f, 0.05f);
}

}  // namespace
}  // namespace vx
