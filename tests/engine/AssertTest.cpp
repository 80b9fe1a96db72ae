/*
 * Commits mistakes against the engine on purpose and checks the reports that reach the assert
 * handler. A handler is installed for a scope and appends the text of each failure to the shared
 * list s_failures, so the engine goes on after the mistake and the test can compare the whole list
 * afterwards. The recorder has to be made before the game or world it watches, and one recorder is
 * used at a time because the list is shared and cleared on construction.
 */
#include "engine/Assert.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/TestGame.h"
#include "engine/physics/PhysicsTestWorld.h"

namespace vx {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Lives outside the recorder because the handler is a plain function, which can carry no state of
// its own.
std::vector<std::string> s_failures;

void Record(const AssertFailure& failure) {
    s_failures.push_back(std::string(failure.message));
}

/// Records the assertions that fail while it lives, in place of the handler that stops the run.
class RecordedAssertions {
public:
    RecordedAssertions() : m_handler(&Record) { s_failures.clear(); }
    const std::vector<std::string>& failures() const { return s_failures; }

private:
    ScopedAssertHandler m_handler;
};

TEST(AssertTest, AMistakeReachesTheHandlerInPlaceAndTheDefaultComesBack) {
    s_failures.clear();
    {
        ScopedAssertHandler recording(&Record);
        test_support::TestGame game;
        game.Start();
        GameObject* object = game.world().CreateObject("Gone");
        Ref<GameObject> ref(object);
        game.world().DestroyImmediate(object);
        // Called by name so that the null result can be looked at; an ordinary ref->member would
        // go on to use it.
        EXPECT_EQ(ref.operator->(), nullptr);
        VX_ASSERT(1 + 1 == 2, "not called");
    }
    EXPECT_EQ(s_failures, std::vector<std::string>{"Ref used after its target was destroyed"});
    EXPECT_EQ(SetAssertHandler(nullptr), &DefaultAssertHandler);
}

// A component that asks for a delayed call and a routine from its constructor, before it is on
// any object.
class EagerComponent final : public Component {
public:
    EagerComponent() {
        Invoke(
            "Early", [] {}, 1.0f);
        InvokeRepeating(
            "Early", [] {}, 1.0f, 1.0f);
        // The lambda is a temporary that is gone after this statement, so it must capture nothing:
        // a coroutine reaches its captures through the closure.
        m_routine = StartRoutine([]() -> Routine { co_return; }());
    }
    // Starts at 1 so that the 0 seen by the test can come only from StartRoutine.
    uint64_t m_routine = 1;
};

TEST(AssertTest, LifecycleCallsOutOfOrderAreMistakes) {
    RecordedAssertions recorded;
    test_support::TestGame game;
    game.Start();
    GameObject* object = game.world().CreateObject("Eager");
    auto* eager = object->AddComponent<EagerComponent>();
    EXPECT_EQ(eager->m_routine, 0u) << "no routine runs for a component on no object";
    EXPECT_FALSE(eager->IsInvoking()) << "nor a delayed call";
    game.app().Shutdown();
    game.Frame();
    EXPECT_EQ(game.app().world().roots().size(), 0u) << "a shut-down app runs nothing";
    EXPECT_THAT(recorded.failures(),
                ElementsAre(HasSubstr("Invoke on a component that is on no object yet"),
                            HasSubstr("InvokeRepeating on a component that is on no object yet"),
                            HasSubstr("StartRoutine on a component that is on no object yet"),
                            "a frame was run after the app shut down"));
}

// On its first contact, puts a collider on a new object: a physics component that comes while the
// contacts are being dispatched.
class ColliderOnContact final : public Component {
public:
    void OnCollisionEnter(const Collision&) override {
        // A later contact must not add a second collider, since the test expects exactly one
        // failure.
        if (m_added) return;
        m_added = true;
        GameObject* extra = gameObject().world().CreateObject("Extra");
        extra->transform().SetPosition(Vec3(10, 0, 0));
        extra->AddComponent<BoxCollider>();
    }
    bool m_added = false;
};

TEST(AssertTest, APhysicsComponentAddedDuringContactDispatchIsAMistake) {
    RecordedAssertions recorded;
    test_support::PhysicsTestWorld world;
    world.StaticBox("Floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
    // Taking the sizes as edge lengths, the floor's top is at y = 0 and the box's underside at
    // 0.1, so the box falls into its first contact during Steps.
    GameObject* box = world.DynamicBox("Box", Vec3(0, 0.6f, 0), Vec3(1, 1, 1));
    auto* adder = box->AddComponent<ColliderOnContact>();
    world.Steps(30);
    ASSERT_TRUE(adder->m_added) << "the box never touched the floor";
    EXPECT_THAT(recorded.failures(),
                ElementsAre("a physics component was added or enabled during contact dispatch on 'Extra'"));
}

// The counterpart of the test above: the same scene, with the new collider added between two Steps
// calls.
TEST(AssertTest, APhysicsComponentAddedOutsideContactDispatchIsFine) {
    RecordedAssertions recorded;
    test_support::PhysicsTestWorld world;
    world.StaticBox("Floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
    world.DynamicBox("Box", Vec3(0, 0.6f, 0), Vec3(1, 1, 1));
    world.Steps(5);
    world.StaticBox("Later", Vec3(10, 0, 0), Vec3(1, 1, 1));
    world.Steps(5);
    EXPECT_TRUE(recorded.failures().empty());
}

}  // namespace
}  // namespace vx
