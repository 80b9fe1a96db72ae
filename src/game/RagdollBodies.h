#pragma once
// The rules that the player's and the rival's controllers apply alike to the rigid bodies of
// their ragdolls: which bodies belong to the figure, freezing and releasing, the push, and the
// trampoline throw. Main thread only.

#include <vector>

#include "engine/MathUtil.h"
#include "engine/Ref.h"
#include "engine/physics/Rigidbody.h"

namespace vx::ragdoll {

/// Every rigid body of the pelvis's object and its descendants, pelvis first, depth-first.
std::vector<Ref<Rigidbody>> CollectBodies(Rigidbody* pelvis);

/// Per body, in order: continuous dynamic collision detection, interpolation, then all frozen
/// (126) when `isFreeze`, else free (0) with the pelvis held to its Z plane (8).
void SetFreeze(const std::vector<Ref<Rigidbody>>& bodies, Rigidbody* pelvis, bool isFreeze);

/// A push of speed `v`: every body v / 5, the pelvis v. Velocities are replaced, not added.
void Launch(const std::vector<Ref<Rigidbody>>& bodies, Rigidbody* pelvis, const Vec3& v);

/// The trampoline's throw for a pelvis moving at `pelvisVelocityX`: (vx × 1.2, 13, 0), with a
/// slow figure (0 < |vx| < 2) thrown at 3 in its direction of travel; vx of 0 stays 0.
Vec3 ThrowVelocity(float pelvisVelocityX);

/// A throw of `v`: every body v / 2; the touching part, the pelvis and the spine v.
void Throw(const std::vector<Ref<Rigidbody>>& bodies, Rigidbody* touching, Rigidbody* pelvis,
           Rigidbody* spine, const Vec3& v);

}  // namespace vx::ragdoll
