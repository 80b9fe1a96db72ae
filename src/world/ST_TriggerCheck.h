#pragma once
// An activation volume for platforms: remembers that something has entered it. Nothing clears
// the flag, so a platform that waits on this volume keeps being switched on after the first
// entry.

#include "engine/Component.h"

namespace vx {

class ST_TriggerCheck : public Component {
public:
    /// Puts the volume on the layer that ray casts ignore, so it never blocks a ray.
    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    /// Set once anything has entered the volume.
    bool IsTriggerEnter = false;
};

}  // namespace vx
