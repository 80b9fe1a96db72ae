/*
 * Checks that figures and skins load from JSON, that bad ones are refused with a useful message,
 * and that a skin changes a bone's look as intended. The shipped ragdoll and skins are read from
 * the content folder, so editing those assets can fail these tests without any code change. The
 * refusal tests for figures instead start from a small valid figure built in memory and break one
 * thing per case. Loaders return null on failure and fill an error string that begins with the
 * source's name. Dressing a bone combines the figure, the bone and an optional skin into one mesh,
 * where a null skin means the figure's own look.
 */
#include "engine/figures/FigureDefinition.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vx {
namespace {

using Json = nlohmann::json;

const std::filesystem::path c_content = VX_DEFAULT_CONTENT;

// The load is checked with EXPECT because ASSERT needs a function that returns void. A failed load
// therefore still returns null, and each caller asserts the pointer before using it.
std::shared_ptr<const FigureDefinition> Shipped() {
    std::string error;
    auto def = FigureDefinition::LoadAsset((c_content / "figures/ragdoll.json").string(), &error);
    EXPECT_TRUE(def) << error;
    return def;
}

TEST(FigureDefinitionTest, ShippedFigureIsAWholeRagdoll) {
    auto def = Shipped();
    ASSERT_TRUE(def);
    // The loop below indexes both lists with the same number, so a difference in size must end the
    // test first.
    ASSERT_EQ(def->bones().size(), c_figureBoneNames.size());
    for (size_t i = 0; i < def->bones().size(); ++i) {
        const BoneDefinition& bone = def->bones()[i];
        SCOPED_TRACE(bone.name);
        EXPECT_EQ(bone.name, c_figureBoneNames[i]) << "bones are listed in depth-first order";
        // The comparison works both ways: the hips must have no joint, and every other bone must
        // have one.
        EXPECT_EQ(bone.joint.type == BoneJoint::Type::None, bone.name == "hips");
    }
    EXPECT_GE(def->totalMass(), 10.0f);
    EXPECT_LE(def->totalMass(), 20.0f);
}

// The distance from `point` (in the bone's local space) to the core line of a capsule mesh: 0
// when a round end is centred on it.
float FromCapsuleCore(const BoneMesh& mesh, const Vec3& point) {
    const Vec3 p = point - mesh.center;
    // Here size.x is the diameter and size.y the full height, so the core reaches half the height
    // minus the radius each way. A capsule 0.1 wide and 0.4 high gives 0.2 - 0.05 = 0.15. One no
    // taller than it is wide has a core of length 0, which makes it a sphere.
    const float half = std::max(0.0f, mesh.size.y * 0.5f - mesh.size.x * 0.5f);
    // Clamping finds the nearest height on the core, and subtracting it leaves only what sticks
    // out past an end. Any point along the core measures 0, its middle as well as its ends.
    return glm::length(Vec3(p.x, p.y - std::clamp(p.y, -half, half), p.z));
}

TEST(FigureDefinitionTest, RoundLimbsAreCentredOnTheirJointsInEverySkin) {
    // A capsule whose round end is centred on a joint's pivot turns about it without opening a
    // gap: knees and elbows stay closed however far they bend.
    auto def = Shipped();
    ASSERT_TRUE(def);
    // The leading null entry puts the figure without a skin through the same checks as the skins.
    std::vector<std::shared_ptr<const FigureSkin>> skins = {nullptr};
    for (const auto& entry : std::filesystem::directory_iterator(c_content / "figures/skins")) {
        std::string error;
        skins.push_back(FigureSkin::LoadAsset(entry.path().string(), &error));
        ASSERT_TRUE(skins.back()) << error;
    }
    constexpr float c_tolerance = 0.01f;
    int checked = 0;
    for (const auto& skin : skins) {
        SCOPED_TRACE(skin ? skin->displayName() : "no skin");
        for (const BoneDefinition& bone : def->bones()) {
            if (bone.name == "hips") continue;
            SCOPED_TRACE(bone.name);
            const BoneDefinition* parent = def->Find(bone.parent);
            ASSERT_TRUE(parent);
            // Both sides of the joint are dressed with the same skin, since a skin may reshape
            // either of them.
            const BoneMesh own = FigureSkin::Dress(*def, bone, skin.get());
            const BoneMesh above = FigureSkin::Dress(*def, *parent, skin.get());
            if (own.kind == PrimitiveKind::Capsule) {
                // A bone's pivot is the origin of its own space.
                EXPECT_LE(FromCapsuleCore(own, Vec3(0.0f)), c_tolerance) << "at its own pivot";
                ++checked;
            }
            if (above.kind == PrimitiveKind::Capsule) {
                // The bone's position is given in its parent's space, so it can be measured
                // against the parent's mesh without any conversion.
                EXPECT_LE(FromCapsuleCore(above, bone.position), c_tolerance) << "at the parent's end";
                ++checked;
            }
        }
    }
    // Meshes that are not capsules are skipped, so this makes sure that at least one was measured.
    EXPECT_GT(checked, 0);
}

// A valid figure to break one field at a time: every bone a small box on a hinge.
Json MinimalFigure() {
    Json bones = Json::array();
    // Entry i is the parent of bone i in c_figureBoneNames, so the two must stay in the same
    // order. Each parent comes before its children, as the loader requires.
    const char* parents[] = {"root",      "hips", "spine2",    "spine2", "shoulderL", "spine2",
                             "shoulderR", "hips", "upperLegL", "hips",   "upperLegR"};
    for (size_t i = 0; i < c_figureBoneNames.size(); ++i) {
        Json b = {{"name", c_figureBoneNames[i]},
                  {"parent", parents[i]},
                  {"position", {0, i == 0 ? 1.0 : -0.2, 0}},
                  {"mass", 1},
                  {"collider", {{"shape", "box"}, {"size", {0.1, 0.2, 0.1}}}}};
        // The pelvis at index 0 gets no joint, because a joint there is one of the errors tested
        // below.
        if (i > 0) b["joint"] = {{"type", "hinge"}, {"axis", {1, 0, 0}}, {"min", -10}, {"max", 10}};
        bones.push_back(b);
    }
    // The double braces make an object with one key; a single pair would become an array of two
    // values.
    return {{"bones", bones}};
}

// The refusal cases below prove something only while the unbroken figure loads.
TEST(FigureDefinitionTest, MinimalFigureLoads) {
    std::string error;
    EXPECT_TRUE(FigureDefinition::FromJson(MinimalFigure(), "figures/mini.json", &error)) << error;
}

TEST(FigureDefinitionTest, BrokenFiguresNameTheBoneAndField) {
    struct Case {
        const char* what;
        std::function<void(Json&)> breakIt;
        std::vector<std::string> mentions;
    };
    // The explicit reference return type matters: without it the lambda would return a copy, and
    // the edits would never reach the document.
    auto bone = [](Json& doc, const char* name) -> Json& {
        for (Json& b : doc["bones"])
            if (b["name"] == name) return b;
        // A misspelt bone name in a case stops the test here instead of leaving the figure
        // unbroken.
        throw std::logic_error("no such bone in the test figure");
    };
    std::vector<Case> cases = {
        {"a missing bone",
         [](Json& d) { d["bones"].erase(d["bones"].size() - 1); },
         {"'lowerLegR' is missing"}},
        {"a bone twice", [](Json& d) { d["bones"].push_back(d["bones"][3]); }, {"bone 'shoulderL'", "twice"}},
        {"an unknown bone", [](Json& d) { d["bones"][2]["name"] = "neck"; }, {"bone 'neck'", "not a bone"}},
        {"a parent defined later",
         [&](Json& d) { bone(d, "spine2")["parent"] = "head"; },
         {"bone 'spine2'", "'parent'", "'head'"}},
        {"the pelvis below another bone",
         [&](Json& d) { bone(d, "hips")["parent"] = "spine2"; },
         {"bone 'hips'", "'parent'"}},
        {"a limb on the root",
         [&](Json& d) { bone(d, "upperLegL")["parent"] = "root"; },
         {"bone 'upperLegL'", "below the pelvis"}},
        {"a joint on the pelvis",
         [&](Json& d) { bone(d, "hips")["joint"] = bone(d, "head")["joint"]; },
         {"bone 'hips'", "'joint'"}},
        {"a limb without joint",
         [&](Json& d) { bone(d, "elbowR").erase("joint"); },
         {"bone 'elbowR'", "'joint'"}},
        {"no mass", [&](Json& d) { bone(d, "head").erase("mass"); }, {"bone 'head'", "'mass'"}},
        {"a zero mass",
         [&](Json& d) { bone(d, "head")["mass"] = 0; },
         {"bone 'head'", "'mass'", "greater than 0"}},
        {"an unknown shape",
         [&](Json& d) { bone(d, "head")["collider"]["shape"] = "cone"; },
         {"bone 'head': collider", "'cone'"}},
        {"a capsule without radius",
         [&](Json& d) {
             // Assigning the whole collider drops the box's size as well, so the missing radius is
             // the only thing wrong.
             bone(d, "elbowL")["collider"] = {{"shape", "capsule"}, {"height", 0.3}};
         },
         {"bone 'elbowL': collider", "'radius'"}},
        {"hinge limits the wrong way round",
         [&](Json& d) { bone(d, "lowerLegL")["joint"]["min"] = 20; },
         {"bone 'lowerLegL': joint", "'min'"}},
        {"a swing cone over 180 degrees",
         [&](Json& d) {
             // The hinge is replaced as a whole, so its min and max don't remain as fields of the
             // new joint type.
             bone(d, "head")["joint"] = {{"type", "character"}, {"axis", {0, 1, 0}}, {"swing1", 200}};
         },
         {"bone 'head': joint", "'swing1'"}},
        {"a swing axis along the twist axis",
         [&](Json& d) {
             // (0,2,0) differs from (0,1,0) in length but not in direction, so the swing axis has
             // no part at right angles to the twist axis.
             bone(d, "head")["joint"] = {
                 {"type", "character"}, {"axis", {0, 1, 0}}, {"swingAxis", {0, 2, 0}}};
         },
         {"bone 'head': joint", "'swingAxis'"}},
        {"a zero axis",
         [&](Json& d) {
             // A zero vector has no direction and can't be normalised.
             bone(d, "spine2")["joint"]["axis"] = {0, 0, 0};
         },
         {"bone 'spine2': joint", "'axis'"}},
        {"a misspelt field",
         [&](Json& d) { bone(d, "spine2")["joints"] = 1; },
         {"bone 'spine2'", "'joints'"}},
        {"a bad mesh colour",
         [&](Json& d) {
             bone(d, "head")["mesh"] = {{"color", "red"}};
         },
         {"bone 'head': mesh", "'color'"}},
        {"a bad position",
         [&](Json& d) {
             // Only two of the three coordinates are given.
             bone(d, "head")["position"] = {0, 1};
         },
         {"bone 'head'", "'position'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case breaks a fresh copy, so the damage doesn't add up from one case to the next.
        Json doc = MinimalFigure();
        c.breakIt(doc);
        std::string error;
        EXPECT_FALSE(FigureDefinition::FromJson(doc, "figures/mini.json", &error));
        EXPECT_EQ(error.rfind("figures/mini.json: ", 0), 0u) << error;
        // Every listed text must appear, so a message that names the bone but not the field still
        // fails.
        for (const std::string& m : c.mentions)
            EXPECT_NE(error.find(m), std::string::npos) << error;
    }
}

TEST(FigureSkinTest, ShippedSkinsLoadForBothFigures) {
    int player = 0, rival = 0;
    for (const auto& entry : std::filesystem::directory_iterator(c_content / "figures/skins")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string error;
        auto skin = FigureSkin::LoadAsset(entry.path().string(), &error);
        ASSERT_TRUE(skin) << error;
        EXPECT_FALSE(skin->displayName().empty());
        std::string file = entry.path().filename().string();
        // The comparison adds 1 when the file name starts with the prefix and 0 otherwise. A skin
        // with neither prefix is still loaded and checked, but not counted.
        player += file.rfind("player_", 0) == 0;
        rival += file.rfind("rival_", 0) == 0;
    }
    EXPECT_GE(player, 3);
    EXPECT_GE(rival, 3);
}

TEST(FigureSkinTest, SkinRecoloursAndReshapesBones) {
    auto def = Shipped();
    ASSERT_TRUE(def);
    std::string error;
    // The "*" colour applies to bones without an entry of their own, and the head's entry
    // overrides it.
    auto skin =
        FigureSkin::FromJson(Json::parse(R"({"name": "Test", "colors": {"*": "#ff0000", "head": "#00ff00"},
        "shapes": {"head": {"kind": "box", "size": [0.2, 0.3, 0.2], "center": [0, 0.1, 0]}}})"),
                             "skins/test.json", &error);
    ASSERT_TRUE(skin) << error;

    BoneMesh head = FigureSkin::Dress(*def, *def->Find("head"), skin.get());
    EXPECT_EQ(head.kind, PrimitiveKind::Box);
    EXPECT_EQ(head.size, Vec3(0.2f, 0.3f, 0.2f));
    EXPECT_EQ(head.color, (Color{0, 1, 0, 1}));
    // The skin doesn't name this bone, so its red comes from "*".
    BoneMesh shin = FigureSkin::Dress(*def, *def->Find("lowerLegL"), skin.get());
    EXPECT_EQ(shin.kind, PrimitiveKind::Capsule) << "bones the skin does not reshape keep the figure's shape";
    EXPECT_EQ(shin.color, (Color{1, 0, 0, 1}));

    BoneMesh plain = FigureSkin::Dress(*def, *def->Find("head"), nullptr);
    EXPECT_EQ(plain.kind, PrimitiveKind::Sphere);
    // A mesh is sized by its diameter and a collider by its radius, hence the factor of 2.
    EXPECT_NEAR(plain.size.x, 2 * def->Find("head")->collider.radius, 1e-6f)
        << "by default a bone shows its collider";
    EXPECT_EQ(plain.color, def->color());

    // In order: no name, a colour for an unknown bone, an unknown shape kind, a misspelt key, an
    // extra on an unknown bone, an extra without a colour, and extras given as an object instead
    // of a list.
    for (
        const char* bad :
        {R"({"colors": {}})", R"({"name": "X", "colors": {"tail": "#ffffff"}})",
         R"({"name": "X", "shapes": {"head": {"kind": "cone", "size": [1, 1, 1]}}})",
         R"({"name": "X", "colours": {}})",
         R"({"name": "X", "extras": {"tail": [{"name": "a", "kind": "box", "size": [1, 1, 1], "color": "#fff"}]}})",
         R"({"name": "X", "extras": {"head": [{"name": "hat", "kind": "box", "size": [1, 1, 1]}]}})",
         R"({"name": "X", "extras": {"head": {"name": "hat"}}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(FigureSkin::FromJson(Json::parse(bad), "skins/bad.json", &error));
        EXPECT_EQ(error.rfind("skins/bad.json: ", 0), 0u) << error;
    }
}

}  // namespace
}  // namespace vx
