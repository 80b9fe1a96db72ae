/*
 * Passes gravity, solver iteration and ray cast calls on to the stored settings and the current
 * PhysicsModule. Settings are written whether or not a module runs, while a ray cast without one
 * hits nothing. Rays are checked and normalised here before the module sees them.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSettings.h"

namespace vx {

Vec3 Physics::gravity() {
    return PhysicsSettings::gravity();
}

void Physics::SetGravity(const Vec3& gravity) {
    PhysicsSettings::SetGravity(gravity);
    if (PhysicsModule* m = PhysicsModule::Current()) m->OnGravityChanged();
}

int Physics::solverIterations() {
    return PhysicsSettings::solverIterations();
}
void Physics::SetSolverIterations(int iterations) {
    PhysicsSettings::SetSolverIterations(iterations);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      int layerMask, bool hitTriggers) {
    // Cleared before the checks, so a miss leaves nothing of an earlier hit behind.
    hit = RaycastHit{};
    PhysicsModule* physics = PhysicsModule::Current();
    float len = glm::length(direction);
    // The negated comparisons are also true for NaN, which therefore ends here, before the
    // division by `len`.
    if (!physics || !(len > 1e-9f) || !(maxDistance > 0)) return false;
    // An endless ray is cut at 100 km, far beyond any level.
    float distance = std::isfinite(maxDistance) ? maxDistance : 1e5f;
    return physics->Raycast(origin, direction / len, distance, hit, layerMask, hitTriggers);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask) {
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, hit, layerMask);
}

RaycastBatch::RaycastBatch(Mode mode) {
    if (PhysicsModule* m = PhysicsModule::Current()) m->BeginRaycastBatch(mode == Synced);
}

RaycastBatch::~RaycastBatch() {
    if (PhysicsModule* m = PhysicsModule::Current()) m->EndRaycastBatch();
}

float Physics::InterpolationAlpha() {
    double behind = Time::time() - Time::fixedTime();
    // A quarter of a step past fixedTime gives 0.25; the clamp holds times outside the step at its
    // ends.
    return std::clamp(static_cast<float>(behind / Time::c_fixedDeltaTime), 0.0f, 1.0f);
}

}  // namespace vx
