// Scene and template files: what a broken file reports, and templates built at run time.

#include "engine/SceneLoader.h"

#include <gtest/gtest.h>

#include "engine/TestGame.h"
#include "support/ErrorLogListener.h"

namespace vx::test_support {
namespace {

using Json = nlohmann::json;

// A scene whose object "Root/Child" carries one component entry.
Json SceneWithComponent(const Json& component) {
    // Brace depth decides the JSON shape: {{"name", "Root"}} becomes an object, and one more pair
    // of braces around it makes an array holding that object. The objects, children and components
    // lists need that extra pair even for a single entry.
    return {
        {"objects", {{{"name", "Root"}, {"children", {{{"name", "Child"}, {"components", {component}}}}}}}}};
}

TEST(SceneLoaderTest, ErrorsNameTheFileTheObjectAndTheField) {
    struct Case {
        const char* name;
        Json scene;
        std::string message;
    };
    const std::string at = "scenes/Broken.json: object 'Root/Child': field ";
    // Each message is compared whole. Component fields carry their type, as in
    // EngineTestRecorder.m_label, while an unknown type is located by its index in the list,
    // components[0]. Transform values such as position belong to the object and stand alone.
    const std::vector<Case> cases = {
        {"unknown type", SceneWithComponent({{"type", "NoSuchThing"}}),
         at + "'components[0]': unknown component type 'NoSuchThing'"},
        {"unknown field", SceneWithComponent({{"type", "EngineTestRecorder"}, {"m_nope", 1}}),
         at + "'EngineTestRecorder.m_nope': unknown field"},
        {"wrong value kind", SceneWithComponent({{"type", "EngineTestRecorder"}, {"m_label", 5}}),
         at + "'EngineTestRecorder.m_label': expected a text"},
        {"dangling reference",
         SceneWithComponent({{"type", "EngineTestRecorder"}, {"m_target", "Root/Missing"}}),
         at + "'EngineTestRecorder.m_target': no object at path 'Root/Missing'"},
        {"reference to an object without that component",
         SceneWithComponent({{"type", "EngineTestRecorder"}, {"m_peer", "Root"}}),
         at + "'EngineTestRecorder.m_peer': 'Root' has no component of the expected type"},
        {"bad transform value",
         {{"objects", {{{"name", "Root"}, {"children", {{{"name", "Child"}, {"position", {1, 2}}}}}}}}},
         at + "'position': expected an array of 3 numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh game per case starts with an empty world, so objects found after the load could
        // only come from the broken file.
        TestGame game;
        game.Start();
        game.WriteFile("scenes/Broken.json", c.scene.dump());
        // The call log is shared by all recorders, so earlier lines must go before this load is
        // judged.
        CallLog::Clear();
        try {
            SceneLoader::LoadScene(game.world(), game.Content(), "scenes/Broken.json");
            ADD_FAILURE() << "the scene loaded";
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_TRUE(game.world().roots().empty()) << "nothing of a broken file stays";
        // A recorder may be constructed before its bad field is found, and its constructor logs
        // "ctor". An empty log passes too.
        for (const auto& line : CallLog::Lines())
            EXPECT_EQ(line, "ctor") << "no hook runs for a broken file";
    }
}

TEST(SceneLoaderTest, BrokenStartSceneFailsTheRunWithTheReason) {
    TestGame game({{"Level", SceneWithComponent({{"type", "NoSuchThing"}})}});
    test_support::ExpectErrorLog("unknown component type 'NoSuchThing'");
    test_support::ExpectErrorLog("the start scene could not be loaded");
    // Recording has to begin before Start, since the scene is loaded and both errors are logged
    // inside that call.
    LogCapture::StartRecording();
    EXPECT_FALSE(game.app().Start());
    auto lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    // Comparing the whole list fixes the order, the cause first and then the general failure, and
    // rules out extra lines.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"cannot load scene 0: scenes/Level.json: object 'Root/Child': field "
                                        "'components[0]': unknown component type 'NoSuchThing'",
                                        "the start scene could not be loaded"}));
}

TEST(SceneLoaderTest, TemplatesBuildAtRunTimeWithTheirOwnReferences) {
    // "./Lid" is looked up from the object that holds the component, so it finds each copy's own
    // lid whatever the copy's root is called.
    Json crate = {
        {"object",
         {{"name", "Crate"},
          {"components", {{{"type", "EngineTestRecorder"}, {"m_label", "crate"}, {"m_target", "./Lid"}}}},
          {"children", {{{"name", "Lid"}, {"position", {0, 1, 0}}}}}}}};
    Json scene = {
        {"objects", {{{"name", "Placed"}, {"template", "templates/Crate.json"}, {"position", {7, 0, 0}}}}}};
    TestGame game({{"Level", scene}});
    // The template must be on disk before Start, which loads the scene that refers to it.
    game.WriteFile("templates/Crate.json", crate.dump());
    game.Start();

    GameObject* placed = game.world().Find("Placed");
    ASSERT_NE(placed, nullptr) << "a scene entry with a template takes the entry's name";
    EXPECT_EQ(placed->GetComponent<Recorder>()->m_target.Get(),
              &placed->transform().Find("Lid")->gameObject());
    EXPECT_EQ(placed->transform().position(), Vec3(7, 0, 0));

    std::string error;
    auto tmpl = Template::LoadAsset((game.Content() / "templates/Crate.json").string(), &error);
    ASSERT_TRUE(tmpl) << error;
    // Drops the Awake and OnEnable that the placed crate logged during Start, leaving what the two
    // copies cause.
    CallLog::Clear();
    GameObject* first = Instantiate(*tmpl, {1, 2, 3}, math::FromEuler({0, 90, 0}));
    // The parent stands at (7, 0, 0), so a position read as local would put this copy at (6, 0, 0)
    // instead of (-1, 0, 0).
    GameObject* second = Instantiate(*tmpl, {-1, 0, 0}, math::Identity(), &placed->transform());
    ASSERT_TRUE(first && second);
    // Awake and OnEnable run inside Instantiate, and the first copy is finished before the second
    // is constructed. Start waits for the next frame.
    EXPECT_EQ(CallLog::Lines(), (std::vector<std::string>{"ctor", "crate.Awake", "crate.OnEnable", "ctor",
                                                          "crate.Awake", "crate.OnEnable"}));
    for (GameObject* instance : {first, second}) {
        GameObject* lid = &instance->transform().Find("Lid")->gameObject();
        EXPECT_EQ(instance->GetComponent<Recorder>()->m_target.Get(), lid) << "each copy points into itself";
    }
    EXPECT_EQ(second->parentObject(), placed);
    EXPECT_NEAR(glm::distance(first->transform().position(), Vec3(1, 2, 3)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(second->transform().position(), Vec3(-1, 0, 0)), 0, 1e-5)
        << "placed in world space";
    // The lid sits at (0, 1, 0) in the template, and a turn about the y axis leaves that offset
    // alone: (1, 2, 3) + (0, 1, 0) = (1, 3, 3).
    EXPECT_NEAR(glm::distance(first->transform().Find("Lid")->position(), Vec3(1, 3, 3)), 0, 1e-5);
    game.Frame();
    // Two Awake and OnEnable pairs but three Starts: the placed crate's pair was cleared above,
    // while its Start was still pending because no frame had run.
    EXPECT_EQ(CallLog::EventsOf("crate"),
              (std::vector<std::string>{"Awake", "OnEnable", "Awake", "OnEnable", "Start", "Start", "Start"}))
        << "the scene's crate and both copies start in the first frame";
}

// A crate template whose root and child "Lid" each carry a recorder.
Json CrateTemplate() {
    return {
        {"object",
         {{"name", "Crate"},
          {"components", {{{"type", "EngineTestRecorder"}, {"m_label", "crate"}, {"m_target", "./Lid"}}}},
          {"children",
           {{{"name", "Lid"}, {"components", {{{"type", "EngineTestRecorder"}, {"m_label", "lid"}}}}}}}}}};
}

TEST(SceneLoaderTest, TemplateInstancesSetFieldsOfTheTemplatesComponents) {
    // Keys under "set" read as path, #, type, and an empty path means the instance's root. Shelf
    // lies outside the template, and "Placed#EngineTestRecorder" reaches a component through the
    // entry's name, not the template's name Crate. Plain has no settings and serves as the
    // control.
    Json scene = {{"objects",
                   {{{"name", "Shelf"}},
                    {{"name", "Placed"},
                     {"template", "templates/Crate.json"},
                     {"set",
                      {{"#EngineTestRecorder", {{"m_label", "placed"}, {"m_target", "Shelf"}}},
                       {"Lid#EngineTestRecorder", {{"m_peer", "Placed#EngineTestRecorder"}}}}}},
                    {{"name", "Plain"}, {"template", "templates/Crate.json"}}}}};
    TestGame game({{"Level", scene}});
    game.WriteFile("templates/Crate.json", CrateTemplate().dump());
    game.Start();

    GameObject* placed = game.world().Find("Placed");
    ASSERT_NE(placed, nullptr);
    Recorder* root = placed->GetComponent<Recorder>();
    Recorder* lid = placed->transform().Find("Lid")->gameObject().GetComponent<Recorder>();
    EXPECT_EQ(root->m_label, "placed");
    EXPECT_EQ(root->m_target.Get(), game.world().Find("Shelf")) << "references are read in the scene's scope";
    EXPECT_EQ(lid->m_label, "lid") << "fields not named keep the template's values";
    EXPECT_EQ(lid->m_peer.Get(), root);
    GameObject* plain = game.world().Find("Plain");
    EXPECT_EQ(plain->GetComponent<Recorder>()->m_label, "crate")
        << "other instances keep the template's values";
    // Settings on Placed must not write through to the shared template, so Plain still resolves
    // "./Lid" to its own child.
    EXPECT_EQ(plain->GetComponent<Recorder>()->m_target.Get(), &plain->transform().Find("Lid")->gameObject());
}

TEST(SceneLoaderTest, BrokenFieldSettingsOfATemplateInstanceNameTheFileTheObjectAndTheField) {
    struct Case {
        const char* name;
        Json entry;
        std::string message;
    };
    const std::string at = "scenes/Broken.json: object 'Placed': field ";
    // Builds the entry for a crate instance with the given settings. The first case spells out its
    // own entry because it must lack a template.
    auto placed = [](Json set) {
        return Json{{"name", "Placed"}, {"template", "templates/Crate.json"}, {"set", std::move(set)}};
    };
    // A field is named by the whole way to it: set, the key as written, then the field, as in
    // set.#EngineTestRecorder.m_label. When the key itself is wrong, the name stops at the key.
    const std::vector<Case> cases = {
        {"no template",
         {{"name", "Placed"}, {"set", {{"#EngineTestRecorder", {{"m_label", "x"}}}}}},
         at + "'set': only an object built from a template has fields to set"},
        {"no such object", placed({{"Box#EngineTestRecorder", {{"m_label", "x"}}}}),
         at + "'set.Box#EngineTestRecorder': the template has no object at path 'Box'"},
        {"no such component", placed({{"Lid#Camera", {{"fieldOfView", 40}}}}),
         at + "'set.Lid#Camera': the template's object has no component 'Camera'"},
        {"no type named", placed({{"Lid", {{"m_label", "x"}}}}),
         at + "'set.Lid': name the component as \"Path#Type\" (\"#Type\" on the instance)"},
        {"unknown field", placed({{"#EngineTestRecorder", {{"m_nope", 1}}}}),
         at + "'set.#EngineTestRecorder.m_nope': unknown field"},
        {"wrong value kind", placed({{"#EngineTestRecorder", {{"m_label", 5}}}}),
         at + "'set.#EngineTestRecorder.m_label': expected a text"},
        {"dangling reference", placed({{"#EngineTestRecorder", {{"m_target", "Nowhere"}}}}),
         at + "'set.#EngineTestRecorder.m_target': no object at path 'Nowhere'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame game;
        game.Start();
        game.WriteFile("templates/Crate.json", CrateTemplate().dump());
        game.WriteFile("scenes/Broken.json", Json{{"objects", {c.entry}}}.dump());
        try {
            SceneLoader::LoadScene(game.world(), game.Content(), "scenes/Broken.json");
            ADD_FAILURE() << "the scene loaded";
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_TRUE(game.world().roots().empty()) << "nothing of a broken file stays";
    }
}

TEST(SceneLoaderTest, BrokenTemplateInstantiatesNothingAndSaysWhy) {
    TestGame game;
    game.WriteFile("templates/Bad.json", R"({"object": {"name": "Bad", "components": [{"type": "Nope"}]}})");
    game.Start();
    std::string error;
    auto tmpl = Template::LoadAsset((game.Content() / "templates/Bad.json").string(), &error);
    test_support::ExpectErrorLog("cannot instantiate templates/Bad.json");
    // Loading succeeds although the component type does not exist; the unknown type comes to light
    // in Instantiate.
    ASSERT_TRUE(tmpl) << error;
    LogCapture::StartRecording();
    // Unlike LoadScene, which throws SceneError, Instantiate logs the reason and returns null.
    EXPECT_EQ(Instantiate(*tmpl, Vec3(0), math::Identity()), nullptr);
    auto lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    // An ASSERT, so that a wrong count ends the test before lines[0] is read.
    ASSERT_EQ(lines.size(), 1u);
    // Searches for a part of the line, because the same line also says that the template cannot be
    // instantiated.
    EXPECT_NE(lines[0].find(
                  "templates/Bad.json: object 'Bad': field 'components[0]': unknown component type 'Nope'"),
              std::string::npos)
        << lines[0];
    EXPECT_TRUE(game.world().roots().empty());
}

}  // namespace
}  // namespace vx::test_support
