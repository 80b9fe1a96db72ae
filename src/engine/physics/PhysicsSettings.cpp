#include "engine/physics/PhysicsSettings.h"

#include <algorithm>

#include "engine/ProcessStatic.h"

namespace vx {

namespace {

ProcessStatic<Vec3> s_gravity(0.0f, -9.81f, 0.0f);
ProcessStatic<int> s_solverIterations(10);
// Bit j of entry i: layers i and j collide.
ProcessStatic<std::array<uint32_t, 32>> s_layerMatrix([] {
    std::array<uint32_t, 32> all;
    all.fill(0xffffffffu);
    return all;
}());

}  // namespace

Vec3 PhysicsSettings::gravity() {
    return *s_gravity;
}
void PhysicsSettings::SetGravity(const Vec3& gravity) {
    s_gravity = gravity;
}

int PhysicsSettings::solverIterations() {
    return *s_solverIterations;
}
void PhysicsSettings::SetSolverIterations(int iterations) {
    s_solverIterations = std::max(1, iterations);
}

bool PhysicsSettings::LayersCollide(int layer1, int layer2) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return true;
    return ((*s_layerMatrix)[static_cast<size_t>(layer1)] >> layer2) & 1u;
}

void PhysicsSettings::SetLayersCollide(int layer1, int layer2, bool collide) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return;
    auto& m = *s_layerMatrix;
    auto set = [&](int a, int b) {
        if (collide)
            m[static_cast<size_t>(a)] |= (1u << b);
        else
            m[static_cast<size_t>(a)] &= ~(1u << b);
    };
    set(layer1, layer2);
    set(layer2, layer1);
}

}  // namespace vx
