/*
 * Builds a small tree of bodies with the component on its root and checks which of them end up
 * interpolated. The component reaches its own object and the active descendants at any tested
 * depth, but neither an inactive child nor a separate root. With m_isUsed false every body keeps
 * None.
 */
#include "world/SetRigidbodyParamOnScene.h"

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "world/WorldScene.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::WorldScene;
using RI = RigidbodyInterpolation;

Json Body(const std::string& name, bool active = true, Json children = Json::array()) {
    return {{"name", name},
            {"active", active},
            {"components", {{{"type", "Rigidbody"}}, {{"type", "SphereCollider"}}}},
            {"children", children}};
}

TEST(SetRigidbodyParamOnSceneTest, InterpolatesTheBodiesOfThisObjectAndItsActiveDescendants) {
    struct Case {
        bool used;
        RI self, child, grandchild, inactive, outside;
    };
    // The second row is the control: the same tree with the component switched off shows that None
    // is what the bodies start with.
    for (Case c : {Case{true, RI::Interpolate, RI::Interpolate, RI::Interpolate, RI::None, RI::None},
                   Case{false, RI::None, RI::None, RI::None, RI::None, RI::None}}) {
        SCOPED_TRACE(c.used);
        Json level = Body("Level", true, {Body("Child", true, {Body("Grandchild")}), Body("Hidden", false)});
        // Only Level gets the component, so a change on Child or Grandchild must come from it.
        level["components"].push_back({{"type", "SetRigidbodyParamOnScene"}, {"m_isUsed", c.used}});
        WorldScene scene(Json::array({level, Body("Outside")}));
        ASSERT_TRUE(scene.Start());
        scene.Steps(1);
        // Object paths below a root; inactive objects included.
        auto interpolation = [&](const std::string& path) {
            // A path without a slash names the root itself. "Level/Child/Grandchild" splits at the
            // first slash into "Level", looked up in the scene, and "Child/Grandchild", looked up
            // from that root's transform.
            size_t slash = path.find('/');
            Transform& root = scene.Find(path.substr(0, slash))->transform();
            Transform* t = slash == std::string::npos ? &root : root.Find(path.substr(slash + 1));
            return t->gameObject().GetComponent<Rigidbody>()->interpolation();
        };
        EXPECT_EQ(interpolation("Level"), c.self);
        EXPECT_EQ(interpolation("Level/Child"), c.child);
        EXPECT_EQ(interpolation("Level/Child/Grandchild"), c.grandchild);
        EXPECT_EQ(interpolation("Level/Hidden"), c.inactive);
        EXPECT_EQ(interpolation("Outside"), c.outside);
    }
}

}  // namespace
}  // namespace vx
