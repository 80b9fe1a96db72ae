/*
 * Checks the copy and the weighted blend that carry a ragdoll's pose from one skeleton to another.
 * Skeletons are built with poses that differ by seed, and the bone table lets the checks visit the
 * same bone in each of them and compare poses. The nested layout shows what happens when a child
 * is written before its parent; the flat layout removes that effect, so the blend's numbers can be
 * checked bone by bone.
 */
#include "game/PoseMirror.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "engine/World.h"
#include "game/SkinBones.h"

namespace vx {
namespace {

using Bone = Ref<Transform> Ragdoll::*;
// The root is left out because the copy does not move it: the roots stand at different places, so
// comparing them would fail.
const std::array<std::pair<const char*, Bone>, 11> c_bones = {{
    {"hips", &Ragdoll::hips},
    {"spine2", &Ragdoll::spine2},
    {"head", &Ragdoll::head},
    {"shoulderL", &Ragdoll::shoulderL},
    {"elbowL", &Ragdoll::elbowL},
    {"shoulderR", &Ragdoll::shoulderR},
    {"elbowR", &Ragdoll::elbowR},
    {"upperLegL", &Ragdoll::upperLegL},
    {"lowerLegL", &Ragdoll::lowerLegL},
    {"upperLegR", &Ragdoll::upperLegR},
    {"lowerLegR", &Ragdoll::lowerLegR},
}};

// A skeleton in the figure's layout (pelvis > spine > head and arms; pelvis > legs), or a flat
// one with every bone directly under the root. `seed` varies the local poses.
struct Skeleton {
    GameObject* rootObject = nullptr;
    SkinBones* bones = nullptr;
    Ragdoll& rig() { return bones->m_bones; }
};

// Bones are made parents first, since each call reads the parent's Ref filled in by an earlier
// one. With flat set the parent argument is ignored.
Skeleton Build(World& world, float seed, bool flat = false) {
    Skeleton s;
    s.rootObject = world.CreateObject("Root" + std::to_string(seed));
    s.rootObject->transform().SetLocalPosition({seed, 0, 0});
    s.bones = s.rootObject->AddComponent<SkinBones>();
    Ragdoll& r = s.rig();
    r.root = &s.rootObject->transform();
    auto make = [&](const char* name, Transform* parent, int i) {
        GameObject* go = world.CreateObject(name, flat ? s.rootObject : &parent->gameObject());
        // Bone 4 gets (1.4, 0.3, -0.2) with seed 1 and (2.4, 0.3, -0.4) with seed 2, so no bone
        // starts out matching its twin.
        go->transform().SetLocalPosition({0.1f * i + seed, 0.3f, -0.05f * seed * i});
        go->transform().SetLocalRotation(math::FromEuler({7.0f * i * seed, 11.0f * i, 3.0f * seed}));
        return &go->transform();
    };
    r.hips = make("hips", r.root.Get(), 1);
    r.spine2 = make("spine2", r.hips.Get(), 2);
    r.head = make("head", r.spine2.Get(), 3);
    r.shoulderL = make("shoulderL", r.spine2.Get(), 4);
    r.elbowL = make("elbowL", r.shoulderL.Get(), 5);
    r.shoulderR = make("shoulderR", r.spine2.Get(), 6);
    r.elbowR = make("elbowR", r.shoulderR.Get(), 7);
    r.upperLegL = make("upperLegL", r.hips.Get(), 8);
    r.lowerLegL = make("lowerLegL", r.upperLegL.Get(), 9);
    r.upperLegR = make("upperLegR", r.hips.Get(), 10);
    r.lowerLegR = make("lowerLegR", r.upperLegR.Get(), 11);
    return s;
}

// A quaternion and its negative are the same rotation, hence the absolute value of the dot
// product.
bool SamePose(const Transform& a, const Transform& b) {
    return glm::length(a.position() - b.position()) < 1e-4f &&
           std::abs(glm::dot(a.rotation(), b.rotation())) > 1 - 1e-5f;
}

void ExpectOnPose(Ragdoll& out, Ragdoll& pose) {
    for (auto [name, bone] : c_bones) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SamePose(*(out.*bone), *(pose.*bone)));
    }
}

TEST(PoseMirrorTest, CopyTrailsAncestorsWrittenLaterAndSettlesOnAStillSource) {
    World world;
    Skeleton physical = Build(world, 1.0f);
    Skeleton visible = Build(world, 2.0f);
    const Vec3 rootAt = visible.rootObject->transform().position();

    CloneArrayPosition(physical.rig(), visible.rig());
    // The hips, the upper spine and the thighs have every ancestor written before them...
    for (Bone bone : {&Ragdoll::hips, &Ragdoll::spine2, &Ragdoll::upperLegL, &Ragdoll::upperLegR})
        EXPECT_TRUE(SamePose(*(visible.rig().*bone), *(physical.rig().*bone)));
    // ...the forearm is written before its upper arm, which then carries it off.
    EXPECT_FALSE(SamePose(*visible.rig().elbowL, *physical.rig().elbowL));

    // Rewriting a parent that is already in place moves nothing, so a child written before it now
    // keeps its pose. Three passes in all settle the arms.
    for (int pass = 0; pass < 2; ++pass)
        CloneArrayPosition(physical.rig(), visible.rig());
    ExpectOnPose(visible.rig(), physical.rig());
    EXPECT_EQ(visible.rootObject->transform().position(), rootAt) << "the root is never moved";
}

TEST(PoseMirrorTest, BlendWeightIsClampedAndAlwaysBlendsFromThePhysicalRagdoll) {
    struct Case {
        float weight;
        float expected;  // share of the way from the physical bone to the pose bone
    };
    for (Case c :
         {Case{0.0f, 0.0f}, Case{-1.0f, 0.0f}, Case{0.5f, 0.5f}, Case{1.0f, 1.0f}, Case{2.5f, 1.0f}}) {
        SCOPED_TRACE(c.weight);
        World world;
        // In the flat layout no bone carries another, so one pass is enough to give exact results.
        Skeleton physical = Build(world, 1.0f, true);
        Skeleton pose = Build(world, 3.0f, true);
        Skeleton visible = Build(world, 5.0f, true);
        LerpCloneArrayPosition(c.weight, *pose.bones, visible.rig(), physical.rig());
        for (auto [name, bone] : c_bones) {
            SCOPED_TRACE(name);
            const Transform& from = *(physical.rig().*bone);
            const Transform& to = *(pose.rig().*bone);
            const Transform& out = *(visible.rig().*bone);
            // For the hips, x is 2.1 on the physical skeleton and 6.1 on the pose, so weight 0.5
            // expects 4.1. The visible skeleton began at 10.1, which must leave no trace.
            EXPECT_LT(glm::length(out.position() -
                                  (from.position() + (to.position() - from.position()) * c.expected)),
                      1e-4f);
            // Negating one end when the dot product is negative blends along the shorter arc. The
            // expected share stays within 0 to 1, as glm::lerp requires for quaternions.
            Quat expected = glm::normalize(glm::lerp(
                from.rotation(),
                glm::dot(from.rotation(), to.rotation()) < 0 ? -to.rotation() : to.rotation(), c.expected));
            EXPECT_GT(std::abs(glm::dot(out.rotation(), expected)), 1 - 1e-5f);
        }
    }
}

TEST(PoseMirrorTest, FullBlendEveryStepPutsBothSkeletonsOnAStillPose) {
    World world;
    Skeleton physical = Build(world, 1.0f);
    Skeleton pose = Build(world, 3.0f);
    Skeleton visible = Build(world, 5.0f);
    // These skeletons are nested, so several steps are needed before every bone rests on the pose.
    // The second call has the physical ragdoll as both source and output.
    for (int step = 0; step < 3; ++step) {
        LerpCloneArrayPosition(1.0f, *pose.bones, visible.rig(), physical.rig());
        LerpCloneArrayPosition(1.0f, *pose.bones, physical.rig(), physical.rig());
    }
    ExpectOnPose(visible.rig(), pose.rig());
    ExpectOnPose(physical.rig(), pose.rig());
}

}  // namespace
}  // namespace vx
