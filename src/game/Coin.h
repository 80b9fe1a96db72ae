#pragma once
// A coin on the course. Its body spins every frame by fixed angles (per frame, not per second,
// so the spin follows the frame rate). The first body part of the player's figure to touch it
// takes it: the pickup effect shows, the coin's body and glow hide, the level run counts one
// coin and the "coin" sound plays. A taken coin stays taken, and stays in the scene, until the
// scene is loaded again. The rival's parts take nothing.
//
// The pickup effect plays once and ends: over `c_splashSeconds` it swells to `c_splashGrowth`
// times its size while its meshes fade out, then it is hidden again.

#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/ProcessStatic.h"
#include "engine/Ref.h"

namespace vx {

class MeshRenderer;

class Coin : public Component {
public:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    /// The coin's visible, spinning body.
    Ref<GameObject> m_coinObject;
    /// Shown with the coin while it can be taken.
    Ref<GameObject> m_coinFx;
    /// The pickup effect, hidden until the coin is taken.
    Ref<GameObject> m_splashFx;
    /// Degrees per frame about the body's own X, Y and Z axes.
    float RotateX = 0;
    float RotateY = 0;
    float RotateZ = 0;
    /// The coin has been taken.
    bool m_isUsed = false;

    static constexpr float c_splashSeconds = 0.6f;
    static constexpr float c_splashGrowth = 1.8f;

    /// Told where each coin is taken (its world position), for the menus' "+1"; empty: nobody.
    static inline ProcessStatic<std::function<void(const Vec3&)>> s_onTaken{nullptr};

private:
    void StepSplash();
    float m_splashAge = -1;  // below 0: the splash is not playing
    // The turn of one frame's spin, kept for the angles it was worked out from.
    Vec3 m_spinAngles{std::numeric_limits<float>::quiet_NaN()};
    Quat m_spinStep = math::Identity();
    Vec3 m_splashScale{1.0f};
    /// The splash's own meshes (not the particles it may send off) and their alphas.
    std::vector<std::pair<Ref<MeshRenderer>, float>> m_splashMeshes;
};

}  // namespace vx
