#include "game/AiCollosionDetection.h"

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/AiController.h"
#include "game/CollosionDetection.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<AiCollosionDetection>("AiCollosionDetection")
                              .Field("m_aiController", &AiCollosionDetection::m_aiController)
                              .Done();
}  // namespace

void AiCollosionDetection::OnTriggerEnter(Collider& other) {
    if (AiController* ai = m_aiController.Get()) ai->GetCollide(&other.gameObject(), true, &gameObject());
}

void AiCollosionDetection::OnTriggerExit(Collider& other) {
    if (AiController* ai = m_aiController.Get()) ai->GetCollide(&other.gameObject(), false, &gameObject());
}

void AiCollosionDetection::OnTriggerStay(Collider& other) {
    if (AiController* ai = m_aiController.Get()) ai->OnTriggerStay1(other);
}

void AiCollosionDetection::OnCollisionEnter(const Collision& collision) {
    if (AiController* ai = m_aiController.Get()) ai->GetCollide(collision.gameObject, true, &gameObject());
}

void AiCollosionDetection::OnCollisionStay(const Collision& collision) {
    AiController* ai = m_aiController.Get();
    if (ai && collision.gameObject && CountsAsGround(*collision.gameObject, "AI")) ai->m_isGrounded = true;
}

void AiCollosionDetection::OnCollisionExit(const Collision& collision) {
    AiController* ai = m_aiController.Get();
    if (!ai) return;
    ai->GetCollide(collision.gameObject, false, &gameObject());
    ai->m_isGrounded = false;
}

}  // namespace vx
