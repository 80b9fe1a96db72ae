/*
 * Passes the physics contacts of one body part on to the rival's controller and keeps its grounded
 * flag. Beginning contacts note ground, continuing ones raise the flag, and ending ones lower it
 * once no part touches ground. Without a controller the callbacks do nothing.
 */
#include "game/AiCollosionDetection.h"

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/AiController.h"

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
    AiController* ai = m_aiController.Get();
    if (!ai) return;
    ai->GetCollide(collision.gameObject, true, &gameObject());
    // Only notes the ground; m_isGrounded waits for OnCollisionStay.
    if (collision.gameObject && CountsAsGround(*collision.gameObject, "AI")) TouchGround(collision.collider);
}

void AiCollosionDetection::OnCollisionStay(const Collision& collision) {
    AiController* ai = m_aiController.Get();
    // The tag "AI" keeps the rival's own parts from counting as ground to each other.
    if (!ai || !collision.gameObject || !CountsAsGround(*collision.gameObject, "AI")) return;
    TouchGround(collision.collider);
    ai->m_isGrounded = true;
}

void AiCollosionDetection::OnCollisionExit(const Collision& collision) {
    AiController* ai = m_aiController.Get();
    if (!ai) return;
    ai->GetCollide(collision.gameObject, false, &gameObject());
    // The ended contact must be dropped before the check below, or it could still count as ground.
    // With one foot lifted and the other standing, the flag stays.
    LeaveGround(collision.collider);
    if (!FigureTouchesGround(ai->m_ragdollRigidbody)) ai->m_isGrounded = false;
}

}  // namespace vx
