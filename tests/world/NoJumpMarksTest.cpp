/*
 * Builds a small course of boxes as scene JSON, runs it for one step and looks at the "HazardEdge"
 * children that have appeared under the boxes. The choice of boxes is checked first: two thin
 * no-jump faces are marked, a thick no-jump block and a thin untagged plank are not. Then each
 * strip's tiles are measured in X, Y and Z against the face they belong to, so the expected
 * numbers depend on the positions and sizes in the course.
 */
#include "world/NoJumpMarks.h"

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "world/WorldScene.h"

namespace vx {
namespace {

using Json = nlohmann::json;
using test_support::WorldScene;

Json Box(const char* name, const char* tag, Vec3 at, Vec3 size) {
    return {{"name", name},
            {"tag", tag},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}},
              {{"type", "MeshRenderer"},
               {"mesh", "box"},
               {"size", {size.x, size.y, size.z}},
               {"color", "#a08a6a"}}}}};
}

// A ledge toward -X with the thin face on its riser, a thin face standing free, a block that is
// no-jump as a whole, and a thin face that is not no-jump.
Json Course() {
    // The ledge spans X -10 to -7 and its face -7.00 to -6.94, so the two touch at -7. Moving
    // either one changes the strip expected for "LedgeFace".
    return Json::array({Box("Ledge", "Untagged", {-8.5f, 1.0f, 0}, {3, 2, 5}),
                        Box("LedgeFace", "NoJump", {-6.97f, 1.0f, 0}, {0.06f, 2, 5}),
                        Box("FreeFace", "NoJump", {-20.0f, 1.0f, 0}, {0.06f, 1, 5}),
                        Box("Block", "NoJump", {-12.0f, 0.5f, 0}, {1, 1, 5}),
                        Box("Plank", "Untagged", {-15.0f, 1.0f, 0}, {0.06f, 2, 5}),
                        {{"name", "Marks"}, {"components", {{{"type", "NoJumpMarks"}}}}}});
}

TEST(NoJumpMarksTest, ThinNoJumpFacesGetAHazardEdgeOnTheLedgesFrontAndNoCollider) {
    WorldScene scene(Course());
    ASSERT_TRUE(scene.Start());
    scene.Steps(1);
    EXPECT_EQ(scene.Find("Marks")->GetComponent<NoJumpMarks>()->marked(), 2);
    EXPECT_EQ(scene.Find("Block/HazardEdge"), nullptr) << "a block shows its own stripes";
    EXPECT_EQ(scene.Find("Plank/HazardEdge"), nullptr) << "only no-jump faces are marked";

    struct Case {
        const char* face;
        float inner, outer;  // the strip's X extent, the face's side first
    };
    // Both strips are 0.22 wide. On the ledge the strip starts at the face's outer side, -6.94,
    // and runs back over the ledge to -7.16; the free face has nothing behind it, so its strip is
    // centred on -20, 0.11 to each side.
    for (const Case& c : {Case{"LedgeFace", -6.94f, -7.16f}, Case{"FreeFace", -19.89f, -20.11f}}) {
        SCOPED_TRACE(c.face);
        GameObject* edge = scene.Find(std::string(c.face) + "/HazardEdge");
        ASSERT_NE(edge, nullptr);
        EXPECT_TRUE(edge->GetComponentsInChildren<Collider>(true).empty()) << "meshes only";
        const auto tiles = edge->GetComponentsInChildren<MeshRenderer>();
        ASSERT_FALSE(tiles.empty());
        float top = -1e9f, bottom = 1e9f;
        for (const MeshRenderer* tile : tiles) {
            const Vec3 at = tile->transform().position();
            EXPECT_NEAR(std::max(at.x + tile->size.x / 2, at.x - tile->size.x / 2),
                        std::max(c.inner, c.outer), 1e-4f);
            EXPECT_NEAR(std::min(at.x + tile->size.x / 2, at.x - tile->size.x / 2),
                        std::min(c.inner, c.outer), 1e-4f);
            // The boxes are 5 deep about Z 0 and end at 2.5, so even a tile's near side has to lie
            // beyond that.
            EXPECT_GT(at.z - tile->size.z / 2, 2.5f) << "in front of the course, not in it";
            top = std::max(top, at.y + tile->size.y / 2);
            bottom = std::min(bottom, at.y - tile->size.y / 2);
        }
        const float height = std::string(c.face) == "LedgeFace" ? 2.0f : 1.0f;
        EXPECT_NEAR(top - bottom, height, 1e-4f) << "as high as the face";
    }
}

}  // namespace
}  // namespace vx
