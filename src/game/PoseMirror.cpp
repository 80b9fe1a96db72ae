#include "game/PoseMirror.h"

#include <array>

#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/ProcessStatic.h"
#include "game/SkinBones.h"

namespace vx {

namespace {

using Bone = Ref<Transform> Ragdoll::*;

constexpr std::array<Bone, 11> c_boneOrder = {
    &Ragdoll::elbowL,    &Ragdoll::elbowR,    &Ragdoll::head,      &Ragdoll::hips,
    &Ragdoll::lowerLegL, &Ragdoll::lowerLegR, &Ragdoll::shoulderL, &Ragdoll::shoulderR,
    &Ragdoll::spine2,    &Ragdoll::upperLegL, &Ragdoll::upperLegR,
};

ProcessStatic<bool> s_reported(false);

// A skeleton with a bone missing (a scene left a reference empty, or its object is gone) would
// otherwise stop every step of the figure; the bone is skipped and the first one is reported.
bool Present(Transform* from, Transform* to) {
    if (from && to) return true;
    if (!*s_reported) {
        *s_reported = true;
        Debug::LogWarning("Pose mirroring: a skeleton has a bone that is not set; that bone is skipped");
    }
    return false;
}

}  // namespace

void CloneArrayPosition(const Ragdoll& ragdollFrom, const Ragdoll& ragdollTo) {
    for (Bone bone : c_boneOrder) {
        Transform* from = (ragdollFrom.*bone).Get();
        Transform* to = (ragdollTo.*bone).Get();
        if (!Present(from, to)) continue;
        // (One write of both: the local values come from the parent alone, so this is the
        // position and then the rotation, with one change passed down the bones below.)
        to->SetPositionAndRotation(from->position(), from->rotation());
    }
}

void LerpCloneArrayPosition(float lepr, const SkinBones& pose, const Ragdoll& target, const Ragdoll& main) {
    const float w = glm::clamp(lepr, 0.0f, 1.0f);
    for (Bone bone : c_boneOrder) {
        Transform* from = (main.*bone).Get();
        Transform* toward = (pose.m_bones.*bone).Get();
        Transform* out = (target.*bone).Get();
        if (!Present(from, toward) || !Present(from, out)) continue;
        // `from` may be `out` itself: its rotation is the same before and after its position is
        // written, so both are read first and written at once.
        const Vec3 position = math::Lerp(from->position(), toward->position(), w);
        const Quat rotation = math::Nlerp(from->rotation(), toward->rotation(), w);
        out->SetPositionAndRotation(position, rotation);
    }
}

}  // namespace vx
