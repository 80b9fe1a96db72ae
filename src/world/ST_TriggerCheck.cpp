/*
 * Works as a one-way latch: an entry sets a public flag, which the platforms poll in their own
 * physics steps instead of being called.
 */
#include "world/ST_TriggerCheck.h"

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/physics/Physics.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<ST_TriggerCheck>("ST_TriggerCheck")
                              .Field("IsTriggerEnter", &ST_TriggerCheck::IsTriggerEnter)
                              .Done();
}  // namespace

void ST_TriggerCheck::Start() {
    gameObject().SetLayer(Physics::c_ignoreRaycastLayer);
}

// The collider is not examined, so its tag makes no difference.
void ST_TriggerCheck::OnTriggerEnter(Collider&) {
    IsTriggerEnter = true;
}

}  // namespace vx
