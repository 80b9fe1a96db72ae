#pragma once
// The finish trigger of a level. The first body part of the player's figure (tagged "Player")
// to enter it completes the level, once: the celebration effect is shown, the level state is
// completed, and the finish pose holder is created just above the trigger, where the figure and
// the camera then go. Other bodies change nothing; the rival's parts (tagged "AI") only tell the
// level's rival race, where it has one (RivalRace), that the rival got there.

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"

namespace vx {

class FinishController : public Component {
public:
    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    /// Completes the level: effect, level state, finish pose holder, in that order.
    void SetLevelCompleted();

    /// The celebration effect, made visible at completion.
    Ref<GameObject> m_finishFX;
    /// The finish has fired.
    bool m_isWorked = false;
    /// The finish pose holder created at completion.
    Ref<GameObject> m_finishDance;
    /// Where the finish pose holder is created, from the trigger's world position.
    Vec3 charOffest{0.0f, 0.2f, 0.0f};
};

}  // namespace vx
