#pragma once
// The follow camera on the level's camera: keeps the player's figure in view from the side.
// Every physics step (unless the time scale is 0) it follows the pelvis quickly in X (10 % of the
// gap per step) and slowly in Y (4 %, the followed Y held in [m_minPosition, 100]), takes the
// pelvis's Z, and adds the offset after the blend; its yaw turns toward the side of the last
// jump. After the finish it glides to a fixed framing of the finish pose holder by the step
// length's fraction of the gap per step, and no longer turns.
//
// Because the offset is added after the blend, at rest the camera settles at
// pelvis + (10 × (offset.x + preset × 0.03), 25 × offset.y, offset.z): scene offsets act ten times
// in X and twenty-five times in Y. The saved preset "cam_pos" (0 to 9, default 2) adds
// preset × 0.03 to X and a yaw step of preset × 5 degrees.
//
// Scene fields: "m_minPosition" (4), "m_cameraOffset", "m_cameraOffsetOnFinish",
// "m_camRoration" (Euler degrees; the levels look along -Z with a yaw of 180). Main thread, in
// the physics step.

#include "engine/MathUtil.h"
#include "engine/Ref.h"
#include "game/GameHooks.h"

namespace vx {

class CameraController final : public CameraControllerApi {
public:
    CameraController() { Instance = this; }

    /// The follow camera of the current scene.
    static inline Ref<CameraController> Instance;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    /// -1 after a jump with way -1, 0 after one with way +1.
    void SetMovedWay(int way) override;
    /// Orientation = base + (0, preset × 5, 0).
    void SetCamParam();
    /// The developer menu's "next angle": steps the saved preset.
    void SwitchAngle();
    /// Saved preset + 1, wrapping from 10 to 0; the next steps use it.
    void IncrementParam();

    float m_minPosition = 4.0f;
    Vec3 m_cameraOffset{0.0f};
    Vec3 m_cameraOffsetOnFinish{0.0f};
    Vec3 m_camRoration{0.0f};
    int m_camPos = 2;
    int m_movedWay = 0;
};

}  // namespace vx
