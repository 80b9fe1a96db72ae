#pragma once
// An air stream: a trigger volume that blows every body inside it along the volume's forward
// direction. The push on a body is m_power + mass x m_massPowerFactor newtons, applied over the
// step for each of the body's own colliders inside the volume; so every part of a ragdoll gets
// the same acceleration from the mass term, and light parts get more from the constant term.
// Colliders on child objects without a body of their own are not pushed. Turning the stream's
// object turns the push at once.

#include "engine/Component.h"

namespace vx {

class Turbine : public Component {
public:
    /// Makes the object's collider a trigger.
    void Start() override;
    void OnTriggerStay(Collider& other) override;

    /// Constant part of the push, N.
    float m_power = 10.0f;
    /// Push per kg of the body's mass, N/kg.
    float m_massPowerFactor = 10.0f;
};

}  // namespace vx
