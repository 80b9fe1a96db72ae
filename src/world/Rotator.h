#pragma once
// A decoration that spins about its own up axis at a steady rate, frame by frame. It turns the
// object's transform only; anything physical on it is not carried.

#include "engine/Component.h"

namespace vx {

class Rotator : public Component {
public:
    void Update() override;

    /// Degrees per second about the object's local up axis.
    float RotationSpeed = 70.0f;
};

}  // namespace vx
