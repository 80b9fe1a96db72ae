#pragma once
// The first level's swipe hint: a hand that presses, swipes from `m_from` to `m_to` (canvas
// units of its canvas, reference pixels from the bottom left) leaving a fading trail, lifts and
// starts again, over and over; with `m_fadeAfterFirstJump` (off by default, on in the shipped
// hint) it fades away after the player's first jump. The hint
// object is what the level's tutorial hint shows at play (LevelTutorController); its one line of
// text, if it has one, goes with the hand.
//
// One round takes `m_roundSeconds` of real time: appear and press (0.25), swipe (0.55), lift and
// fade (0.3), then a pause.

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"

namespace vx {

class GameObject;

class SwipeHandHint final : public Component {
public:
    Ref<GameObject> m_hand;
    /// The trail drawn behind the hand (an image stretched from the start to the hand).
    Ref<GameObject> m_trail;
    Vec2 m_from{300.0f, 420.0f};
    Vec2 m_to{640.0f, 760.0f};
    float m_roundSeconds = 1.8f;
    /// Seconds the hint takes to fade once the figure has jumped.
    float m_fadeSeconds = 0.4f;
    /// The hint fades away once the figure has jumped.
    bool m_fadeAfterFirstJump = false;

    void OnEnable() override;
    void Update() override;

private:
    void Place(float progress, float alpha, float press);
    float m_age = 0;
    float m_progress = 0;
    float m_opacity = 0;
    float m_fade = 1;  // 1 while shown; falls to 0 after the first jump
};

}  // namespace vx
