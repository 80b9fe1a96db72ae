#pragma once
// The physics world's settings for the current run: gravity, solver iterations and the layer
// collision matrix. Each run starts with gravity (0, −9.81, 0), 10 solver iterations and every
// pair of layers colliding. `Physics` is the public face that changes them; the physics module
// reads them when it builds and steps its world.

#include <array>
#include <cstdint>

#include "engine/MathUtil.h"

namespace vx {

class PhysicsSettings {
public:
    static Vec3 gravity();
    static void SetGravity(const Vec3& gravity);

    /// At least 1.
    static int solverIterations();
    static void SetSolverIterations(int iterations);

    /// Layers 0–31; a layer outside that range collides with everything.
    static bool LayersCollide(int layer1, int layer2);
    static void SetLayersCollide(int layer1, int layer2, bool collide);
    static bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }
};

}  // namespace vx
