#pragma once
// The relay on each body part of the rival: forwards contacts to its configured controller
// (trampolines), reports steering zones it stays in, and keeps the rival's own grounded flag.
//
//   trigger entered / left     GetCollide(other, true / false, part)
//   trigger stayed in          OnTriggerStay1(that trigger's collider), every physics step
//   contact begins             GetCollide(other, true, part); no sound
//   contact continues          grounded = true unless the other side is tagged "AI" or "NoJump"
//   contact ends               GetCollide(other, false, part); grounded = false unless a part
//                              of the rival still touches ground (GroundRelay, as the player's)
//
// Scene field: "m_aiController" (the rival's AiController). Main thread only.

#include "engine/Ref.h"
#include "game/GroundRelay.h"

namespace vx {

class AiController;

class AiCollosionDetection final : public GroundRelay {
public:
    Ref<AiController> m_aiController;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;
};

}  // namespace vx
