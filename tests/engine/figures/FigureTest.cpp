/*
 * Checks that a figure definition becomes a tree of bone objects with the right bodies, joints,
 * meshes and extra components, and that a bad figure key stops the scene load with a useful
 * message. Most tests write a small scene into a ScratchContent folder, start an App over it and
 * look the results up in the world by path; one builds its figure from code after the start. The
 * expected names, heights and colours follow the figure files that ScratchContent copies from the
 * game's content, so a change there can fail these tests. Pointers taken from the world last only
 * while the ScratchContent lives, since its destructor destroys the App.
 */
#include "engine/figures/Figure.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/figures/MeshShape.h"
#include "engine/figures/ScratchContent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

/// Holds references into a figure, and marks the bones it was put on.
class FigureProbe final : public Component {
public:
    // In a scene a component is referred to by object path plus "#Rigidbody", an object by the
    // bare path.
    Ref<Rigidbody> body;
    Ref<GameObject> target;
    // The default differs from the 7 in the ragdoll scene, so reading 7 on a bone shows that the
    // field was applied there.
    int number = 0;
};
// Runs during static initialisation, so the type name is known before a test loads a scene that
// uses it. The strings are the keys scenes must write, and the error cases below look for them in
// messages.
const bool s_probeRegistered = Registry::Type<FigureProbe>("FigureTestProbe")
                                   .Field("body", &FigureProbe::body)
                                   .Field("target", &FigureProbe::target)
                                   .Field("number", &FigureProbe::number)
                                   .Done();

// Parents come before their children and a whole branch before the next sibling: everything under
// spine2, through elbowR, precedes upperLegL. The comparisons are exact, so order matters as well
// as content.
const std::vector<std::string> c_depthFirst = {"root",      "hips",      "spine2",    "head",
                                               "shoulderL", "elbowL",    "shoulderR", "elbowR",
                                               "upperLegL", "lowerLegL", "upperLegR", "lowerLegR"};

std::vector<std::string> NamesBelow(GameObject& owner) {
    std::vector<std::string> names;
    // The traversal can yield the owner too. It is skipped by address, not by name, so a
    // descendant that shares its name would still be listed.
    for (Transform* t : owner.transform().DepthFirst())
        if (t != &owner.transform()) names.push_back(t->gameObject().name());
    return names;
}

// Starts an App over a scene that is meant to fail and returns the recorded log as one string, a
// line per entry, for substring checks.
std::string SceneLoadErrors(const std::string& scene) {
    test_support::ScratchContent content(scene);
    LogCapture::StartRecording();
    App& app = content.Start();
    auto lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
    // functions that return void.
    EXPECT_TRUE(app.Failed());
    std::string all;
    for (auto& l : lines)
        all += l + "\n";
    return all;
}

TEST(FigureTest, SceneKeyBuildsTheRagdollWithBodiesAndJointsThatReferencesReach) {
    // Controller's references name bones that no scene entry lists; they exist only because the
    // figure key creates them. The load must therefore build figures before it resolves
    // references.
    test_support::ScratchContent content(R"({"objects": [
        {"name": "Player", "children": [
            {"name": "Ragdoll", "tag": "Player", "layer": 8, "position": [3, 0, 0],
             "figure": {"definition": "figures/ragdoll.json",
                        "bodyComponents": [{"type": "FigureTestProbe", "number": 7}]}}]},
        {"name": "Controller", "components": [{"type": "FigureTestProbe",
             "body": "Player/Ragdoll/root/hips/spine2#Rigidbody", "target": "Player/Ragdoll/root/hips/upperLegR"}]}]})");
    App& app = content.Start();
    ASSERT_FALSE(app.Failed());
    GameObject* ragdoll = app.world().Find("Player/Ragdoll");
    ASSERT_TRUE(ragdoll);
    EXPECT_EQ(NamesBelow(*ragdoll), c_depthFirst);

    Figure* figure = ragdoll->GetComponent<Figure>();
    ASSERT_TRUE(figure);
    GameObject* hips = figure->bone("hips");
    ASSERT_TRUE(hips);
    // The table below starts at the children of hips, so the link from hips up to the root is
    // checked here.
    EXPECT_EQ(&hips->transform().parent()->gameObject(), figure->root());
    // The shipped build: spine and legs on the pelvis, head and shoulders on the spine.
    for (auto [child, parent] :
         std::vector<std::pair<const char*, const char*>>{{"spine2", "hips"},
                                                          {"head", "spine2"},
                                                          {"shoulderL", "spine2"},
                                                          {"elbowL", "shoulderL"},
                                                          {"shoulderR", "spine2"},
                                                          {"elbowR", "shoulderR"},
                                                          {"upperLegL", "hips"},
                                                          {"lowerLegL", "upperLegL"},
                                                          {"upperLegR", "hips"},
                                                          {"lowerLegR", "upperLegR"}}) {
        SCOPED_TRACE(child);
        GameObject* bone = figure->bone(child);
        ASSERT_TRUE(bone);
        EXPECT_EQ(bone->transform().parent()->gameObject().name(), parent);
        Joint* joint = bone->GetComponent<Joint>();
        ASSERT_TRUE(joint);
        // Each joint must hold the body of the parent bone, so the physical chain follows the
        // transform tree: elbowL to shoulderL to spine2 to hips.
        EXPECT_EQ(joint->connectedBody(), figure->bone(parent)->GetComponent<Rigidbody>());
    }
    // Nothing above the pelvis has a body to be tied to, so it is the one bone without a joint.
    EXPECT_FALSE(hips->GetComponent<Joint>());

    // Ten jointed bones from the table plus hips; the root object adds no body.
    ASSERT_EQ(figure->bodies().size(), 11u);
    for (GameObject* bone : figure->bones()) {
        SCOPED_TRACE(bone->name());
        // Tag and layer are written once, on the Ragdoll object, and must reach each bone.
        EXPECT_EQ(bone->tag(), "Player");
        EXPECT_EQ(bone->layer(), 8);
        EXPECT_TRUE(bone->GetComponent<Rigidbody>());
        EXPECT_TRUE(bone->GetComponent<Collider>());
        EXPECT_FALSE(bone->GetComponent<MeshShape>()) << "the physical ragdoll is not drawn";
        // Fatal, because the next line dereferences the probe.
        ASSERT_TRUE(bone->GetComponent<FigureProbe>());
        EXPECT_EQ(bone->GetComponent<FigureProbe>()->number, 7);
    }
    // Player has no position and Ragdoll stands at (3, 0, 0), so hips should have world x 3 and,
    // with nothing added to y, the height given in the definition.
    EXPECT_NEAR(hips->transform().position().x, 3, 1e-5f);
    EXPECT_NEAR(hips->transform().position().y, figure->definition()->Find("hips")->position.y, 1e-5f);
    EXPECT_EQ(figure->bodies().front(), hips->GetComponent<Rigidbody>()) << "the pelvis comes first";

    // The two references resolve differently: the path with "#Rigidbody" gives the component, the
    // bare path gives the object.
    auto* controller = app.world().Find("Controller")->GetComponent<FigureProbe>();
    EXPECT_EQ(controller->body.Get(), figure->bone("spine2")->GetComponent<Rigidbody>());
    EXPECT_EQ(controller->target.Get(), figure->bone("upperLegR"));
}

TEST(FigureTest, SkeletonWithoutPhysicsWearsItsSkin) {
    // Both figures share one definition and have no physics. They differ in the skin and in
    // "meshes", so differences between them come from those keys.
    test_support::ScratchContent content(R"({"objects": [
        {"name": "Skin", "figure": {"definition": "figures/ragdoll.json", "physics": false,
                                    "skin": "figures/skins/player_robot.json"}},
        {"name": "Bare", "figure": {"definition": "figures/ragdoll.json", "physics": false, "meshes": false}}]})");
    App& app = content.Start();
    ASSERT_FALSE(app.Failed());
    GameObject* skin = app.world().Find("Skin");
    // The robot's extra pieces sit below their bones: an antenna with its bulb and the eyes on
    // the head, a boot on each lower leg.
    EXPECT_EQ(NamesBelow(*skin),
              (std::vector<std::string>{"root", "hips", "spine2", "head", "antenna", "bulb", "eyes",
                                        "shoulderL", "elbowL", "shoulderR", "elbowR", "upperLegL",
                                        "lowerLegL", "bootL", "upperLegR", "lowerLegR", "bootR"}));
    // With no skin and no meshes only the twelve skeleton objects remain, which shows that the
    // antenna, eyes and boots are not part of the definition.
    EXPECT_EQ(NamesBelow(*app.world().Find("Bare")), c_depthFirst);
    Figure* figure = skin->GetComponent<Figure>();
    EXPECT_TRUE(figure->bodies().empty());
    for (GameObject* bone : figure->bones()) {
        SCOPED_TRACE(bone->name());
        EXPECT_FALSE(bone->GetComponent<Rigidbody>());
        EXPECT_FALSE(bone->GetComponent<Collider>());
        ASSERT_TRUE(bone->GetComponent<MeshShape>());
    }
    EXPECT_EQ(figure->bone("head")->GetComponent<MeshShape>()->kind, PrimitiveKind::Box)
        << "the robot's head";
    EXPECT_EQ(figure->bone("elbowL")->GetComponent<MeshShape>()->kind, PrimitiveKind::Cylinder);
    // Colour channels are bytes divided by 255, so 0xb8 = 184 gives about 0.72; the last channel
    // is 1.
    EXPECT_EQ(figure->bone("hips")->GetComponent<MeshShape>()->color,
              (Color{0xb8 / 255.0f, 0xc0 / 255.0f, 0xc8 / 255.0f, 1}));
    const MeshShape* bulb =
        figure->bone("head")->transform().Find("bulb")->gameObject().GetComponent<MeshShape>();
    ASSERT_TRUE(bulb);
    EXPECT_EQ(bulb->kind, PrimitiveKind::Sphere);
    EXPECT_EQ(bulb->color, (Color{1, 0x3b / 255.0f, 0x3b / 255.0f, 1}));
    // A local position is measured from the parent object, so the value does not depend on where
    // the head stands.
    EXPECT_NEAR(bulb->transform().localPosition().y, 0.42f, 1e-5f);

    for (GameObject* bone : app.world().Find("Bare")->GetComponent<Figure>()->bones())
        EXPECT_FALSE(bone->GetComponent<MeshShape>());
}

TEST(FigureTest, FigureBuiltAtRunTimeIsAwakened) {
    // The default scene has no objects, so the figure's components cannot owe their awakening to
    // the scene load.
    test_support::ScratchContent content;
    App& app = content.Start();
    std::string error;
    // LoadAsset gets the full path inside the scratch folder, and its error text is shown if no
    // definition comes back.
    auto def = FigureDefinition::LoadAsset((content.Path() / "figures/ragdoll.json").string(), &error);
    ASSERT_TRUE(def) << error;
    GameObject* owner = app.world().CreateObject("Late");
    Figure* figure = Figure::Build(*owner, def, FigureOptions{});
    EXPECT_EQ(NamesBelow(*owner), c_depthFirst);
    // The owner is created after Start, so Build itself has to leave the new bodies active and
    // enabled.
    EXPECT_TRUE(figure->bone("head")->GetComponent<Rigidbody>()->isActiveAndEnabled());
    // Asking for a name the definition lacks yields null rather than a failure.
    EXPECT_FALSE(figure->bone("tail"));
}

TEST(FigureTest, BrokenFigureKeysNameFileObjectAndField) {
    // `figure` is raw JSON that becomes the value of the "figure" key; each string in `mentions`
    // must occur somewhere in the log.
    struct Case {
        const char* figure;
        std::vector<std::string> mentions;
    };
    // The first six cases fail on the key itself. The last three get as far as putting components
    // on bones, so their messages name hips, the first body, instead of the Ragdoll object.
    for (
        const Case& c : std::vector<Case>{
            {R"("figures/none.json")", {"field 'figure'", "figures/none.json", "cannot open"}},
            {R"(7)", {"field 'figure'", "expected a figure definition path"}},
            {R"({"physics": false})", {"field 'figure'", "'definition'"}},
            {R"({"definition": "figures/ragdoll.json", "physic": false})", {"field 'figure'", "'physic'"}},
            {R"({"definition": "figures/ragdoll.json", "skin": "figures/skins/none.json"})",
             {"'skin'", "none.json"}},
            {R"({"definition": "../ragdoll.json"})", {"field 'figure'", "content folder"}},
            {R"({"definition": "figures/ragdoll.json", "bodyComponents": [{"type": "NoSuchType"}]})",
             {"object 'Player/Ragdoll/root/hips'", "'NoSuchType'"}},
            {R"({"definition": "figures/ragdoll.json", "bodyComponents": [{"type": "FigureTestProbe", "numbr": 1}]})",
             {"object 'Player/Ragdoll/root/hips'", "FigureTestProbe.numbr"}},
            {R"({"definition": "figures/ragdoll.json", "bodyComponents": [{"type": "FigureTestProbe", "target": "Nowhere"}]})",
             {"object 'Player/Ragdoll/root/hips'", "'Nowhere'"}},
        }) {
        // Both errors are announced before the load that logs them. The text stops after Ragdoll
        // without a closing quote, so it fits 'Player/Ragdoll' as well as
        // 'Player/Ragdoll/root/hips'.
        test_support::ExpectErrorLog("cannot load scene 0: scenes/Test.json: object 'Player/Ragdoll");
        test_support::ExpectErrorLog("the start scene could not be loaded");
        SCOPED_TRACE(c.figure);
        // The value is spliced in unquoted, so a case supplies its own quotes or braces: 7 gives
        // {"name": "Ragdoll", "figure": 7}.
        std::string errors = SceneLoadErrors(std::string(R"({"objects": [{"name": "Player", "children": [
            {"name": "Ragdoll", "figure": )") +
                                             c.figure + "}]}]}");
        EXPECT_NE(errors.find("scenes/Test.json"), std::string::npos) << errors;
        EXPECT_NE(errors.find("object 'Player/Ragdoll"), std::string::npos) << errors;
        // The whole log is added to the failure text, so a reworded message can be seen at once.
        for (const std::string& m : c.mentions)
            EXPECT_NE(errors.find(m), std::string::npos) << m << " in " << errors;
    }
}

}  // namespace
}  // namespace vx
