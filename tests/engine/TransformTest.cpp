// World and local poses through a hierarchy of rotated and scaled parents.

#include "engine/Transform.h"

#include <gtest/gtest.h>

#include "engine/World.h"

namespace vx {
namespace {

// Each axis is checked on its own, so a failure names the component that is off. The default
// tolerance of 1e-4 leaves room for the float rounding that builds up through chained turns and
// scales.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// A quaternion and its negation are the same rotation, so their dot product may be 1 or -1 and the
// absolute value accepts both. For unit quaternions the dot is the cosine of half the angle
// between them, so 1e-5 lets through a difference of about half a degree.
void ExpectSameRotation(const Quat& a, const Quat& b) {
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
}

class TransformTest : public ::testing::Test {
protected:
    World world;
};

TEST_F(TransformTest, WorldSettersOnAChildOfARotatedScaledParent) {
    Transform& parent = world.CreateObject("Parent")->transform();
    parent.SetLocalPosition({1, 2, 3});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale(Vec3(2));
    Transform& child = world.CreateObject("Child", &parent.gameObject())->transform();

    // The offset from the parent is (5,2,3) - (1,2,3) = (4,0,0). Undoing the 90 degree turn gives
    // (0,0,4), and undoing the scale of 2 gives the local (0,0,2).
    child.SetPosition({5, 2, 3});
    ExpectNear(child.localPosition(), {0, 0, 2});  // the parent's +Z points along world +X, two units a step
    ExpectNear(child.position(), {5, 2, 3});

    // The parent already contributes 90 of the 180 degrees, so 90 remain for the child.
    child.SetEulerAngles({0, 180, 0});
    ExpectNear(child.localEulerAngles(), {0, 90, 0});
    ExpectNear(child.eulerAngles(), {0, 180, 0});
    ExpectNear(child.forward(), {0, 0, -1});

    child.SetPositionAndRotation({1, 0, 3}, math::FromEuler({0, 0, 90}));
    ExpectNear(child.position(), {1, 0, 3});
    ExpectSameRotation(child.rotation(), math::FromEuler({0, 0, 90}));
    // The round trip returns the same point only if the inverse undoes position, turn and scale in
    // the opposite order.
    ExpectNear(parent.InverseTransformPoint(parent.TransformPoint({3, -1, 7})), {3, -1, 7});
}

TEST_F(TransformTest, ATurnChangesThePlaceOnlyOfWhatSwingsRoundIt) {
    Transform& body = world.CreateObject("Body")->transform();
    body.SetLocalPosition({1, 0, 0});
    Transform& face = world.CreateObject("Face", &body.gameObject())->transform();
    Transform& mark = world.CreateObject("Mark", &face.gameObject())->transform();
    mark.SetLocalPosition({0, 0.5f, 0});
    // The mark starts at (1, 0.5, 0). This and the versions below are read before the turn, as the
    // values to compare against.
    const Vec3 markBefore = mark.position();
    const uint64_t bodyPlace = body.placeVersion(), facePlace = face.placeVersion(),
                   markPlace = mark.placeVersion(), faceVersion = face.worldVersion();

    // The roll turns about the body's origin at (1,0,0). The mark's offset (0, 0.5, 0) becomes
    // (-0.5, 0, 0), which puts it at (0.5, 0, 0), while the face has no offset to swing.
    body.SetLocalRotation(math::FromEuler({0, 0, 90}));
    EXPECT_EQ(body.placeVersion(), bodyPlace);
    EXPECT_EQ(face.placeVersion(), facePlace) << "at the body's origin: turned in place";
    // The world version must grow on a pure turn even though the place version stays, so a reader
    // that depends on rotation can't rely on the place version.
    EXPECT_GT(face.worldVersion(), faceVersion);
    EXPECT_GT(mark.placeVersion(), markPlace) << "half a metre out: swung round";
    ExpectNear(face.position(), {1, 0, 0});
    ExpectNear(mark.position(), {0.5f, 0, 0});
    EXPECT_NE(mark.position(), markBefore);

    // The turn left the face's place version unchanged, so the value read at the start still
    // serves as the baseline for this move.
    body.SetLocalPosition({2, 0, 0});
    EXPECT_GT(face.placeVersion(), facePlace);
}

TEST_F(TransformTest, UnevenScaleAboveARotationStretchesAlongTheScaledAxes) {
    Transform& top = world.CreateObject("Top")->transform();
    top.SetLocalScale({2, 1, 1});
    Transform& turned = world.CreateObject("Turned", &top.gameObject())->transform();
    turned.SetLocalEulerAngles({0, 0, 90});
    Transform& leaf = world.CreateObject("Leaf", &turned.gameObject())->transform();

    struct Case {
        Vec3 local, world;
    };
    // Roll 90 turns local +X to +Y and +Y to -X; the top then doubles X only.
    for (const Case& c :
         std::vector<Case>{{{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {-2, 0, 0}}, {{1, 1, 1}, {-2, 1, 1}}}) {
        SCOPED_TRACE(::testing::Message() << "local " << c.local.x << ", " << c.local.y << ", " << c.local.z);
        leaf.SetLocalPosition(c.local);
        ExpectNear(leaf.position(), c.world);
        // Going back to zero first means the second check can't pass on the local position left
        // over from the first.
        leaf.SetLocalPosition(Vec3(0));
        leaf.SetPosition(c.world);
        ExpectNear(leaf.localPosition(), c.local);
    }
}

TEST_F(TransformTest, ReparentingKeepsTheWorldOrTheLocalPose) {
    Transform& parent = world.CreateObject("Parent")->transform();
    parent.SetLocalPosition({4, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale(Vec3(0.5f));
    for (bool worldStays : {true, false}) {
        SCOPED_TRACE(worldStays ? "world pose stays" : "local pose stays");
        Transform& t = world.CreateObject("Moved")->transform();
        t.SetLocalPosition({1, 2, 3});
        t.SetLocalEulerAngles({10, 20, 30});
        // With the world pose kept, the local values must be recomputed against a parent that is
        // moved, turned and halved. With the local pose kept, the same numbers stay and the object
        // moves in the world.
        t.SetParent(&parent, worldStays);
        EXPECT_EQ(t.parent(), &parent);
        if (worldStays) {
            ExpectNear(t.position(), {1, 2, 3});
            ExpectSameRotation(t.rotation(), math::FromEuler({10, 20, 30}));
        } else {
            ExpectNear(t.localPosition(), {1, 2, 3});
            ExpectNear(t.localEulerAngles(), {10, 20, 30});
        }
        t.SetParent(nullptr, true);
        EXPECT_EQ(t.parent(), nullptr);
    }
}

TEST_F(TransformTest, FindsChildrenByNameOrPathAndWalksDepthFirst) {
    GameObject* root = world.CreateObject("Root");
    GameObject* a = world.CreateObject("A", root);
    GameObject* a1 = world.CreateObject("A1", a);
    GameObject* b = world.CreateObject("B", root);
    EXPECT_EQ(root->transform().Find("B"), &b->transform());
    EXPECT_EQ(root->transform().Find("A/A1"), &a1->transform());
    EXPECT_EQ(root->transform().Find("A1"), nullptr) << "a bare name is a direct child only";
    EXPECT_EQ(root->transform().Find("A/Nope"), nullptr);
    std::vector<std::string> order;
    // The walk begins with the object itself and finishes each child's subtree before the next
    // sibling, so A1 comes before B.
    for (Transform* t : root->transform().DepthFirst())
        order.push_back(t->gameObject().name());
    EXPECT_EQ(order, (std::vector<std::string>{"Root", "A", "A1", "B"}));
}

}  // namespace
}  // namespace vx
