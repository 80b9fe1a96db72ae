#pragma once
// Global physics settings and queries of the current run.
//
// Gravity starts at (0, −9.81, 0) in every run. Ray casts see the colliders as of the last step
// (plus bodies and moves made since, which are brought in first). Layer 2 ("Ignore Raycast") is
// left out of ray casts by the default mask.

#include <limits>

#include "engine/MathUtil.h"

namespace vx {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    /// From the ray's origin to `point`, metres.
    float distance = 0;
    Collider* collider = nullptr;
    /// The hit collider's body, or null for a static collider.
    Rigidbody* rigidbody = nullptr;
    /// The body's transform if there is a body, else the collider's.
    Transform* transform = nullptr;
};

class Physics {
public:
    static constexpr int c_defaultLayer = 0;
    static constexpr int c_ignoreRaycastLayer = 2;
    /// Every layer except "Ignore Raycast".
    static constexpr int c_defaultRaycastLayers = ~(1 << c_ignoreRaycastLayer);
    static constexpr int c_allLayers = ~0;

    static Vec3 gravity();
    static void SetGravity(const Vec3& gravity);

    /// Solver iterations per step (default 10).
    static int solverIterations();
    static void SetSolverIterations(int iterations);

    /// The nearest collider along the ray within `maxDistance` whose object's layer is in
    /// `layerMask`. Triggers are hit unless `hitTriggers` is false. `direction` need not be
    /// normalised; a zero direction hits nothing.
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                        int layerMask = c_defaultRaycastLayers, bool hitTriggers = true);
    static bool Raycast(const Vec3& origin, const Vec3& direction,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = c_defaultRaycastLayers);

    /// Where drawing stands between the last two physics steps, in [0, 1].
    static float InterpolationAlpha();
};

/// While one lives, ray casts bring the simulation up to date with the world only once, at the
/// first of them: for a run of queries over objects that nothing moves in between.
///
/// A batch made `AsStepped` brings nothing up to date: its rays see the simulation as the last
/// step left it. Drawing asks this way (the shadows of a frame). Bringing the simulation up to
/// date builds the bodies and joints that came since the last step at the poses they have at
/// that moment; done by a drawn frame, between steps, it would build them before the next
/// step's fixed update has placed them, and a game played in the window would then part from
/// the same game played headless, where nothing draws.
class RaycastBatch {
public:
    enum Mode { Synced, AsStepped };
    explicit RaycastBatch(Mode mode = Synced);
    ~RaycastBatch();
    RaycastBatch(const RaycastBatch&) = delete;
    RaycastBatch& operator=(const RaycastBatch&) = delete;
};

}  // namespace vx
