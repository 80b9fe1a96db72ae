/*
 * Holds gravity and the solver iteration count in two file-local values reached through static
 * getters and setters.
 */
#include "engine/physics/PhysicsSettings.h"

#include <algorithm>

#include "engine/ProcessStatic.h"

namespace vx {

namespace {

ProcessStatic<Vec3> s_gravity(0.0f, -9.81f, 0.0f);
ProcessStatic<int> s_solverIterations(10);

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
    // Zero and negative counts are raised to 1, so SetSolverIterations(0) stores 1.
    s_solverIterations = std::max(1, iterations);
}

}  // namespace vx
