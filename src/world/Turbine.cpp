#include "world/Turbine.h"

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<Turbine>("Turbine")
                              .Field("m_power", &Turbine::m_power)
                              .Field("m_massPowerFactor", &Turbine::m_massPowerFactor)
                              .Done();
}  // namespace

void Turbine::Start() {
    if (Collider* volume = GetComponent<Collider>()) volume->SetIsTrigger(true);
}

void Turbine::OnTriggerStay(Collider& other) {
    // Only a body on the collider's own object is pushed, not the body a child collider belongs to.
    Rigidbody* body = other.gameObject().GetComponent<Rigidbody>();
    if (!body) return;
    body->AddForce(transform().forward() * (m_power + body->mass() * m_massPowerFactor), ForceMode::Force);
}

}  // namespace vx
