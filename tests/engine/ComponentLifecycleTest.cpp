// The order of the component hooks, activation and enabling, and destruction with the Refs that
// go absent.

#include <gtest/gtest.h>

#include "engine/TestGame.h"

namespace vx::test_support {
namespace {

using Json = nlohmann::json;
using Hooks = std::vector<std::string>;

TEST(ComponentLifecycleTest, SceneConstructsEverythingBeforeAnyAwakeAndStartsBeforeTheFirstStep) {
    // C is a child of A, and B's m_peer names it by path and component type, which can be resolved
    // only once the objects exist.
    Json scene = {
        {"objects",
         {{{"name", "A"},
           {"components", {RecorderJson("a")}},
           {"children", {{{"name", "C"}, {"components", {RecorderJson("c")}}}}}},
          {{"name", "B"},
           {"components",
            {{{"type", "EngineTestRecorder"}, {"m_label", "b"}, {"m_peer", "A/C#EngineTestRecorder"}}}}}}}};
    TestGame game({{"Level", scene}});
    game.Start();

    const auto& lines = CallLog::Lines();
    // Three recorders with ctor, Awake and OnEnable each make nine lines, and no Start is among
    // them: it waits for the first frame.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(Hooks(lines.begin(), lines.begin() + 3), Hooks(3, "ctor"))
        << "all constructed before any Awake";
    for (const char* label : {"a", "b", "c"})
        EXPECT_EQ(CallLog::Of(label), (Hooks{"Awake", "OnEnable"})) << label;
    auto* b = game.world().Find("B")->GetComponent<Recorder>();
    EXPECT_EQ(b->m_peer.Get(), game.world().Find("A/C")->GetComponent<Recorder>())
        << "references are set before Awake";

    game.Frame(1.0 / 30.0);  // one physics step in this frame
    // The log has not been cleared, so each list holds the hooks since construction; Start comes
    // ahead of the first FixedUpdate, although steps run before Update in the frame.
    for (const char* label : {"a", "b", "c"})
        EXPECT_EQ(CallLog::Of(label),
                  (Hooks{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}))
            << label;
}

TEST(ComponentLifecycleTest, InactiveObjectIsAwokenAndStartedOnlyWhenFirstActivated) {
    Json scene = {{"objects",
                   {{{"name", "Menu"},
                     {"active", false},
                     {"components", {RecorderJson("m")}},
                     {"children", {{{"name", "Panel"}, {"components", {RecorderJson("p")}}}}}}}}};
    TestGame game({{"Level", scene}});
    game.Start();
    game.Frames(3);
    EXPECT_EQ(CallLog::WithoutSteps(), Hooks({"ctor", "ctor"})) << "nothing runs on an inactive object";
    EXPECT_EQ(game.world().Find("Menu"), nullptr) << "Find sees active objects only";

    // The root list is used because Find returned null for the inactive Menu.
    GameObject* menu = game.world().roots().front().get();
    menu->SetActive(true);
    // The hooks run inside SetActive, before any frame; Start is left for the next frame.
    EXPECT_EQ(CallLog::Of("m"), (Hooks{"Awake", "OnEnable"}));
    EXPECT_EQ(CallLog::Of("p"), (Hooks{"Awake", "OnEnable"})) << "children wake with their parent";
    game.Frame();
    menu->SetActive(false);
    game.Frame();
    menu->SetActive(true);
    game.Frame();
    // EventsOf gives the lists without the per-frame hooks, although three more frames have run.
    for (const char* label : {"m", "p"})
        EXPECT_EQ(CallLog::EventsOf(label), (Hooks{"Awake", "OnEnable", "Start", "OnDisable", "OnEnable"}))
            << label << ": a second activation runs OnEnable only";
}

TEST(ComponentLifecycleTest, AddComponentOnAnInactiveObjectWaitsForActivation) {
    TestGame game;
    game.Start();
    GameObject* go = game.world().CreateObject("Panel");
    go->SetActive(false);
    // On an active object the same call runs Awake and OnEnable at once; here both are held back
    // until SetActive(true).
    go->AddComponent<Recorder>("r");
    EXPECT_TRUE(CallLog::Of("r").empty());
    go->SetActive(true);
    EXPECT_EQ(CallLog::Of("r"), (Hooks{"Awake", "OnEnable"}));
}

TEST(ComponentLifecycleTest, SetEnabledCallsOnEnableAndOnDisableAndGatesTheSteps) {
    TestGame game;
    game.Start();
    GameObject* go = game.world().CreateObject("Obj");
    auto* r = go->AddComponent<Recorder>("r");
    // Disabled before its first frame, the component still has its Start to come; it runs in the
    // first frame after it is enabled again, ahead of Update.
    r->SetEnabled(false);
    game.Frames(2);
    EXPECT_EQ(CallLog::Of("r"), (Hooks{"Awake", "OnEnable", "OnDisable"}))
        << "no Start or Update while disabled";
    CallLog::Clear();
    r->SetEnabled(false);  // no change, no call
    r->SetEnabled(true);
    game.Frame(0.001);  // no physics step in this frame
    EXPECT_EQ(CallLog::Of("r"), (Hooks{"OnEnable", "Start", "Update", "LateUpdate"}));

    // A disabled component on an object that becomes active is awoken, and no more.
    GameObject* later = game.world().CreateObject("Later");
    later->SetActive(false);
    auto* q = later->AddComponent<Recorder>("q");
    // Awake depends on the object being active alone, while OnEnable and Start also need the
    // component enabled. Switching the flag on the inactive object therefore logs nothing.
    q->SetEnabled(false);
    later->SetActive(true);
    game.Frame();
    EXPECT_EQ(CallLog::Of("q"), (Hooks{"Awake"}));
}

// Builds "X" (recorder x), "Killer" (scripted) and "Y" (recorder y), in that creation order.
struct Victims {
    GameObject* x;
    Scripted* killer;
    GameObject* y;
};
// Kid is a child of X and is created before Killer, so in a frame the recorders x and kid run
// ahead of the killer's script and y after it. The pointers are plain ones and dangle once an
// object is destroyed, which is why the tests take a Ref first.
Victims MakeVictims(World& world) {
    Victims v;
    v.x = world.CreateObject("X");
    v.x->AddComponent<Recorder>("x");
    world.CreateObject("Kid", v.x)->AddComponent<Recorder>("kid");
    v.killer = world.CreateObject("Killer")->AddComponent<Scripted>();
    v.y = world.CreateObject("Y");
    v.y->AddComponent<Recorder>("y");
    return v;
}

TEST(ComponentLifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    TestGame game;
    game.Start();
    Victims v = MakeVictims(game.world());
    Ref<GameObject> x = v.x;
    Ref<Transform> kid = v.x->transform().GetChild(0);
    Ref<Recorder> xRecorder = v.x->GetComponent<Recorder>();
    bool aliveInLateUpdate = false;
    v.killer->onUpdate = [&](Scripted&) { Destroy(x.Get()); };
    // Runs later in the frame in which Destroy was called, so it sees whether the object lasts
    // past the Update that doomed it.
    v.killer->onLateUpdate = [&](Scripted&) { aliveInLateUpdate = static_cast<bool>(x); };
    game.Frame();

    EXPECT_TRUE(aliveInLateUpdate) << "the rest of the frame still sees the object";
    EXPECT_FALSE(x);
    EXPECT_FALSE(kid) << "children go with their parent";
    EXPECT_FALSE(xRecorder);
    // No FixedUpdate is expected: a default frame is 1/60 s, shorter than the 0.02 s step.
    EXPECT_EQ(CallLog::Of("x"),
              (Hooks{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "OnDisable", "OnDestroy"}));
    EXPECT_EQ(CallLog::Of("kid").back(), "OnDestroy");
}

TEST(ComponentLifecycleTest, DestroyImmediateIsAtOnceAndSkipsNobodyElse) {
    TestGame game;
    game.Start();
    Victims v = MakeVictims(game.world());
    game.Frame();  // everyone started
    Ref<GameObject> x = v.x;
    bool goneAtOnce = false;
    v.killer->onUpdate = [&](Scripted& self) {
        DestroyImmediate(x.Get());
        goneAtOnce = !x;
        self.onUpdate = nullptr;
    };
    CallLog::Clear();
    game.Frame(0.001);  // no physics step in this frame
    EXPECT_TRUE(goneAtOnce);
    // x and kid have had their Update when the killer runs, y has not. The destruction disables
    // and destroys the parent before the child, then the walk goes on with y; in LateUpdate y is
    // the one recorder left.
    EXPECT_EQ(CallLog::Lines(), Hooks({"x.Update", "kid.Update", "x.OnDisable", "x.OnDestroy",
                                       "kid.OnDisable", "kid.OnDestroy", "y.Update", "y.LateUpdate"}))
        << "components after the destroyed one in the list still get their Update";
}

TEST(ComponentLifecycleTest, DestroyWithDelayWaitsThatMuchGameTime) {
    TestGame game;
    game.Start();
    GameObject* go = game.world().CreateObject("Bomb");
    go->AddComponent<Recorder>("b");
    Ref<GameObject> bomb = go;
    Destroy(go, 0.5f);
    // At 1/60 s a frame, 29 frames reach 0.483 s, short of the delay, and the 30th reaches 0.5 s.
    game.Frames(29);
    EXPECT_TRUE(bomb) << "at " << Time::time() << " s";
    game.Frame();  // reaches 0.5 s
    EXPECT_FALSE(bomb) << "at " << Time::time() << " s";
    EXPECT_EQ(CallLog::Of("b").back(), "OnDestroy");
}

TEST(ComponentLifecycleTest, DestroyingAComponentLeavesItsObject) {
    TestGame game;
    game.Start();
    GameObject* go = game.world().CreateObject("Obj");
    Ref<Recorder> r = go->AddComponent<Recorder>("r");
    Ref<GameObject> object = go;
    game.Frame();
    Destroy(r.Get());
    // Queries stop finding the component as soon as Destroy is called; the Ref is checked only
    // after the next frame.
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr) << "a destroyed component is not found any more";
    game.Frame();
    EXPECT_FALSE(r);
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->components().empty());
    Hooks hooks = CallLog::Of("r");
    EXPECT_EQ(Hooks(hooks.end() - 2, hooks.end()), (Hooks{"OnDisable", "OnDestroy"}));
    // The single Update is from the frame before Destroy: a component marked between frames is not
    // updated in the frame that follows.
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "Update"), 1) << "no Update after Destroy's frame";
}

TEST(ComponentLifecycleTest, TypeQueriesAndStepsFollowComponentsThatComeAndGoInCreationOrder) {
    // Enough objects come and go in one frame that the world's lists close up their gaps, with
    // a type query and the per-frame walks asked before, between and after.
    TestGame game;
    game.Start();
    World& world = game.world();
    auto label = [](int i) {
        std::string text = "r";
        text += std::to_string(i);
        return text;
    };
    std::vector<Ref<GameObject>> objects;
    for (int i = 0; i < 200; ++i) {
        GameObject* go = world.CreateObject(label(i));
        go->AddComponent<Recorder>(label(i));
        objects.emplace_back(go);
    }
    auto labels = [&] {
        std::vector<std::string> out;
        for (Recorder* r : world.FindObjectsOfType<Recorder>())
            out.push_back(r->m_label);
        return out;
    };
    ASSERT_EQ(labels().size(), 200u);
    game.Frame(0.001);
    // Every object but each fourth goes; object 2's component alone goes, its object stays.
    for (int i = 0; i < 200; ++i)
        if (i % 4 != 0 && i != 2) Destroy(objects[static_cast<size_t>(i)].Get());
    // Of the 200 objects, 50 are multiples of four and stay whole. Object 2 loses its recorder
    // alone, and the other 149 go entirely, so 50 old labels plus the late one make up the
    // expected list.
    Destroy(objects[2]->GetComponent<Recorder>());
    // Created while the others are still waiting to be removed, so the new entry is added behind
    // entries that then go.
    GameObject* late = world.CreateObject("Late");
    late->AddComponent<Recorder>("late");
    game.Frame(0.001);
    std::vector<std::string> expected;
    for (int i = 0; i < 200; i += 4)
        expected.push_back(label(i));
    expected.push_back("late");
    EXPECT_EQ(labels(), expected);
    EXPECT_TRUE(objects[2]) << "an object whose component went stays";
    CallLog::Clear();
    game.Frame(0.001);  // no physics step
    std::vector<std::string> updates;
    // LateUpdate lines do not match, because the character before Update there is an e and not a
    // dot. The 7 characters cut off are those of .Update.
    for (const std::string& line : CallLog::Lines())
        if (line.ends_with(".Update")) updates.push_back(line.substr(0, line.size() - 7));
    EXPECT_EQ(updates, expected) << "each one once, in creation order";
}

}  // namespace
}  // namespace vx::test_support
