#pragma once
// The bone record of a figure skeleton: its root object and the eleven bones that carry the
// physical ragdoll's bodies. The physical ragdoll, every skin's skeleton and both pose holders
// fill one, so that poses can be copied and blended bone by bone between them
// (game/PoseMirror.h). Every reference is expected to be set.
//
// In a scene file: {"root": "Figure/Armature", "hips": "Figure/Armature/Hips", ...}.

#include "engine/Ref.h"
#include "engine/Registry.h"
#include "engine/Transform.h"

namespace vx {

struct Ragdoll {
    /// The skeleton's root object: shown and hidden with a skin, never posed.
    Ref<Transform> root;
    Ref<Transform> hips;       // pelvis
    Ref<Transform> spine2;     // upper spine
    Ref<Transform> shoulderL;  // left upper arm
    Ref<Transform> elbowL;     // left forearm
    Ref<Transform> shoulderR;  // right upper arm
    Ref<Transform> elbowR;     // right forearm
    Ref<Transform> head;
    Ref<Transform> upperLegL;  // left thigh
    Ref<Transform> lowerLegL;  // left shin
    Ref<Transform> upperLegR;  // right thigh
    Ref<Transform> lowerLegR;  // right shin

    static void Reflect(RecordBuilder<Ragdoll>& b) {
        b.Field("root", &Ragdoll::root)
            .Field("hips", &Ragdoll::hips)
            .Field("spine2", &Ragdoll::spine2)
            .Field("shoulderL", &Ragdoll::shoulderL)
            .Field("elbowL", &Ragdoll::elbowL)
            .Field("shoulderR", &Ragdoll::shoulderR)
            .Field("elbowR", &Ragdoll::elbowR)
            .Field("head", &Ragdoll::head)
            .Field("upperLegL", &Ragdoll::upperLegL)
            .Field("lowerLegL", &Ragdoll::lowerLegL)
            .Field("upperLegR", &Ragdoll::upperLegR)
            .Field("lowerLegR", &Ragdoll::lowerLegR);
    }
};

}  // namespace vx
