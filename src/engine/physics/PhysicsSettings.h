#pragma once
// The physics world's settings for the current run: gravity and solver iterations. Each run
// starts with gravity (0, −9.81, 0) and 10 solver iterations. `Physics` is the public face that
// changes them; the physics module reads them when it builds and steps its world.

#include "engine/MathUtil.h"

namespace vx {

class PhysicsSettings {
public:
    static Vec3 gravity();
    static void SetGravity(const Vec3& gravity);

    /// At least 1.
    static int solverIterations();
    static void SetSolverIterations(int iterations);
};

}  // namespace vx
