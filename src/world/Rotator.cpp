#include "world/Rotator.h"

#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace vx {

namespace {
const bool s_registered =
    Registry::Type<Rotator>("Rotator").Field("RotationSpeed", &Rotator::RotationSpeed).Done();
}  // namespace

void Rotator::Update() {
    Transform& t = transform();
    // Turning in the object's own space: the spin axis is the object's up, wherever it points.
    t.SetLocalRotation(t.localRotation() * math::AngleAxis(RotationSpeed * Time::deltaTime(), Vec3(0, 1, 0)));
}

}  // namespace vx
