#pragma once
// The two pose operations between figure skeletons, shared by the player's and the rival's
// controllers.
//
// Both visit the eleven posed bones in one fixed order - elbowL, elbowR, head, hips, lowerLegL,
// lowerLegR, shoulderL, shoulderR, spine2, upperLegL, upperLegR - writing each bone's world
// position, then its world rotation. The order writes some bones before their ancestors (the
// forearms and head before the pelvis, the shins before the thighs), and moving an ancestor
// carries the bones already written along, so one pass ends displaced by the ancestors' own
// change. Repeated every physics step the skeleton settles on the source once it holds still and
// trails it by one step's movement of the ancestors while it moves: that lag is how the figure
// is meant to look, so keep the order. The skeleton's root is never touched.

#include "game/Ragdoll.h"

namespace vx {

class SkinBones;

/// Copies the world pose of every bone of `ragdollFrom` onto `ragdollTo`.
void CloneArrayPosition(const Ragdoll& ragdollFrom, const Ragdoll& ragdollTo);

/// Writes onto `target` the blend from `main` (the physical ragdoll, always the source) toward
/// the pose holder's skeleton `pose`: positions linearly, rotations by normalised linear
/// interpolation, with the weight `lepr` clamped to [0, 1]. Called for the visible skeleton and
/// then for `main` itself; in the second call, bones read after an ancestor was written are read
/// where that write carried them.
void LerpCloneArrayPosition(float lepr, const SkinBones& pose, const Ragdoll& target, const Ragdoll& main);

}  // namespace vx
