/*
 * Checks which contact callbacks two touching objects get, how often and in what order. Each test
 * places colliders, attaches a component that logs callbacks as strings, runs fixed steps and
 * compares the log. A lasting contact gives one enter, then a stay per step, then one exit, so the
 * counts follow from the number of steps. Objects are moved or switched off between steps, and the
 * next steps report the change.
 */
#include <gtest/gtest.h>

#include "engine/physics/PhysicsTestWorld.h"

namespace vx {
namespace {

using test_support::ContactRecorder;
using test_support::PhysicsTestWorld;

TEST(ContactsTest, RestingBodyEntersOnceStaysEveryStepAndExitsOnceWhenLifted) {
    PhysicsTestWorld w;
    GameObject* ground = w.StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody* rb = nullptr;
    GameObject* box = w.DynamicBox("Box", {0, 0.5f, 0}, {1, 1, 1}, &rb);
    auto* onBox = box->AddComponent<ContactRecorder>();
    auto* onGround = ground->AddComponent<ContactRecorder>();

    w.Steps(30);
    EXPECT_EQ(onBox->Count("enter:Ground"), 1);
    EXPECT_EQ(onGround->Count("enter:Box"), 1);
    ASSERT_FALSE(onBox->events.empty());
    EXPECT_EQ(onBox->events.front(), "enter:Ground");
    // Stay on every step after the first, and nothing else.
    EXPECT_EQ(onBox->Count("stay:Ground"), static_cast<int>(onBox->events.size()) - 1);
    // Contact in the first step gives 29 stays out of 30 steps; the bound of 28 allows it to begin
    // one step later.
    EXPECT_GE(onBox->Count("stay:Ground"), 28);
    EXPECT_NEAR(rb->position().y, 0.5f, 0.05f);

    ASSERT_FALSE(onBox->enters.empty());
    const Collision& c = onBox->enters.front();
    EXPECT_EQ(c.gameObject, ground);
    // The ground has a collider but no Rigidbody, so the collision carries a null body.
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_GT(c.contacts[0].normal.y, 0.9f);  // pushes the box up, off the ground

    // From y = 5 the box cannot fall back to the ground in three steps (0.06 s), so the exit
    // remains the last event.
    box->transform().SetPosition({0, 5, 0});
    w.Steps(3);
    EXPECT_EQ(onBox->Count("exit:Ground"), 1);
    EXPECT_EQ(onGround->Count("exit:Box"), 1);
    EXPECT_EQ(onBox->events.back(), "exit:Ground");
}

TEST(ContactsTest, WithinOneStepExitsComeBeforeEntersAndStays) {
    // The box stands on the left ground and on the long one; in one step it is moved onto the
    // right ground, still on the long one: an exit, an enter and a stay in the same step.
    PhysicsTestWorld w;
    // Left and Right end at z = 2, where Long begins. The box is 1.2 deep and centred on z = 2, so
    // it spans 1.4 to 2.6 and rests on both sides of that border.
    w.StaticBox("Left", {0, -0.5f, 0}, {4, 1, 4});
    w.StaticBox("Right", {20, -0.5f, 0}, {4, 1, 4});
    w.StaticBox("Long", {10, -0.5f, 3}, {30, 1, 2});
    GameObject* box = w.DynamicBox("Box", {0, 0.5f, 2}, {1, 1, 1.2f});
    auto* onBox = box->AddComponent<ContactRecorder>();
    w.Steps(20);
    ASSERT_EQ(onBox->Count("enter:Left"), 1);
    ASSERT_EQ(onBox->Count("enter:Long"), 1);

    // Emptying the log leaves just the events of the single step that follows.
    onBox->events.clear();
    // Long reaches from x = -5 to 25, so the box is still on it at x = 20, while Left ends at x =
    // 2.
    box->transform().SetPosition({20, 0.5f, 2});
    w.Steps(1);
    EXPECT_EQ(onBox->events, (std::vector<std::string>{"exit:Left", "enter:Right", "stay:Long"}))
        << "a flag kept from enters and exits (standing on something) needs the exits first";
}

TEST(ContactsTest, TriggerReportsOverlapToBothSidesEnterStayExit) {
    PhysicsTestWorld w;
    GameObject* zone = w.StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* onZone = zone->AddComponent<ContactRecorder>();
    Rigidbody* rb = nullptr;
    GameObject* ball = w.DynamicSphere("Ball", {0, 0, 0}, 0.25f, &rb);
    // Without gravity the ball stays in the zone for all ten steps, and the later height check
    // shows that the overlap does not push it.
    rb->SetUseGravity(false);
    auto* onBall = ball->AddComponent<ContactRecorder>();

    w.Steps(10);
    EXPECT_EQ(onBall->Count("tenter:Zone"), 1);
    EXPECT_EQ(onZone->Count("tenter:Ball"), 1);
    // The first of the ten steps gives the enter, the other nine a stay each.
    EXPECT_EQ(onBall->Count("tstay:Zone"), 9);
    EXPECT_EQ(onBall->Count("enter:Zone"), 0);  // a trigger pushes nothing and reports no collision
    EXPECT_NEAR(rb->position().y, 0.0f, 1e-6f);

    ball->transform().SetPosition({5, 0, 0});
    w.Steps(2);
    EXPECT_EQ(onBall->Count("texit:Zone"), 1);
    EXPECT_EQ(onZone->Count("texit:Ball"), 1);
    // Still nine: the step that reports the exit must not report a stay as well.
    EXPECT_EQ(onBall->Count("tstay:Zone"), 9);
}

TEST(ContactsTest, StaticTriggerAndStaticColliderReportNothing) {
    PhysicsTestWorld w;
    GameObject* zone = w.StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* onZone = zone->AddComponent<ContactRecorder>();
    // The wall lies wholly inside the zone, so the silence comes from neither object having a
    // Rigidbody, not from a missed overlap.
    w.StaticBox("Wall", {0, 0, 0}, {1, 1, 1});
    w.Steps(5);
    EXPECT_TRUE(onZone->events.empty());
}

TEST(ContactsTest, DeactivatingOneSideSendsExitToTheOther) {
    PhysicsTestWorld w;
    GameObject* ground = w.StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* box = w.DynamicBox("Box", {0, 0.5f, 0}, {1, 1, 1});
    auto* onBox = box->AddComponent<ContactRecorder>();
    w.Steps(5);
    ASSERT_EQ(onBox->Count("enter:Ground"), 1);

    ground->SetActive(false);
    w.Steps(5);
    EXPECT_EQ(onBox->Count("exit:Ground"), 1);
    EXPECT_EQ(onBox->events.back(), "exit:Ground");
    // Even a body that fell asleep on it falls once the ground is gone.
    ground->SetActive(true);
    // The box fell while the ground was off, so it has to be put back on top before it can rest
    // again.
    box->transform().SetPosition({0, 0.5f, 0});
    w.Steps(250);
    // Without this the last check would prove little, since a body that is awake falls anyway. A
    // sleeping one has to be woken by the loss of its support.
    ASSERT_TRUE(box->GetComponent<Rigidbody>()->IsSleeping());
    ground->SetActive(false);
    w.Steps(10);
    // Ten steps are 0.2 s, in which the box must drop from about 0.5 to below 0.3.
    EXPECT_LT(box->transform().position().y, 0.3f);
}

TEST(ContactsTest, CallbackThatDeactivatesATriggerGetsItsExitAfterTheBatch) {
    // A coin-like trigger that switches itself off when entered.
    class HideOnEnter final : public Component {
    public:
        // Switches the trigger off while callbacks are being delivered, so the pair ends from
        // within its own enter.
        void OnTriggerEnter(Collider&) override { gameObject().SetActive(false); }
    };
    class CountExits final : public Component {
    public:
        std::vector<std::string> events;
        void OnTriggerEnter(Collider& o) override { events.push_back("enter:" + o.gameObject().name()); }
        // Stays are logged too, so comparing the whole list also proves that none came between
        // enter and exit.
        void OnTriggerStay(Collider& o) override { events.push_back("stay:" + o.gameObject().name()); }
        void OnTriggerExit(Collider& o) override { events.push_back("exit:" + o.gameObject().name()); }
    };
    PhysicsTestWorld w;
    GameObject* coin = w.StaticBox("Coin", {0, 0, 0}, {1, 1, 1});
    coin->GetComponent<BoxCollider>()->SetIsTrigger(true);
    coin->AddComponent<HideOnEnter>();
    Rigidbody* rb = nullptr;
    GameObject* ball = w.DynamicSphere("Ball", {0, 0, 0}, 0.2f, &rb);
    rb->SetUseGravity(false);
    auto* rec = ball->AddComponent<CountExits>();
    w.Steps(4);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"enter:Coin", "exit:Coin"}));
}

TEST(ContactsTest, ChildColliderWithoutBodyBelongsToTheParentsBody) {
    PhysicsTestWorld w;
    w.StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* parent = w.Object("Parent", {0, 3, 0});
    Rigidbody* rb = parent->AddComponent<Rigidbody>();
    auto* onParent = parent->AddComponent<ContactRecorder>();
    // The position is in world space, which puts the foot one metre below its parent.
    GameObject* foot = w.Object("Foot", {0, 2, 0}, parent);
    auto* footBox = foot->AddComponent<BoxCollider>();
    footBox->SetSize({1, 0.5f, 1});
    auto* onFoot = foot->AddComponent<ContactRecorder>();

    // The owning body is already known here, before any step has run.
    EXPECT_EQ(footBox->attachedRigidbody(), rb);
    w.Steps(100);
    // The parent fell with its child's shape and came to rest on it.
    EXPECT_NEAR(foot->transform().position().y, 0.25f, 0.05f);
    // The foot is 0.5 high and rests with its centre at 0.25; the parent keeps its metre above
    // that, at 1.25.
    EXPECT_NEAR(parent->transform().position().y, 1.25f, 0.05f);
    EXPECT_EQ(onFoot->Count("enter:Ground"), 1);
    EXPECT_EQ(onParent->Count("enter:Ground"), 1);  // the body's object hears it too
    // The foot's collider counts as part of the parent's body, which leaves the ground as the one
    // static collider.
    EXPECT_EQ(w.physics().bodyCount(), 1);
    EXPECT_EQ(w.physics().staticColliderCount(), 1);
}

TEST(ContactsTest, SleepingBodyKeepsItsContact) {
    PhysicsTestWorld w;
    w.StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody* rb = nullptr;
    GameObject* box = w.DynamicBox("Box", {0, 0.5f, 0}, {1, 1, 1}, &rb);
    auto* rec = box->AddComponent<ContactRecorder>();
    w.Steps(250);
    EXPECT_TRUE(rb->IsSleeping());
    int before = rec->Count("stay:Ground");
    w.Steps(10);
    // Stays go on at one per step during sleep, so a listener that counts on them does not take a
    // sleeping body for one that has left.
    EXPECT_EQ(rec->Count("stay:Ground"), before + 10);
    EXPECT_EQ(rec->Count("exit:Ground"), 0);
}

}  // namespace
}  // namespace vx
