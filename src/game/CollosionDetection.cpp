#include "game/CollosionDetection.h"

#include "audio_fx/SoundController.h"
#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/GameManager.h"
#include "game/PlayerController.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<CollosionDetection>("CollosionDetection").Done();

void Report(GameObject* touched, bool isEnter, GameObject& part, const char* kind) {
    if (PlayerController* player = PlayerController::Instance.Get())
        player->GetCollide(touched, isEnter, &part, kind);
}

void SetGrounded(bool grounded) {
    if (GameManager* manager = GameManager::Instance.Get()) manager->SetIsGrounded(grounded);
}
}  // namespace

bool CountsAsGround(const GameObject& other, const char* ownTag) {
    return !other.CompareTag(ownTag) && !other.CompareTag("NoJump");
}

void CollosionDetection::OnTriggerEnter(Collider& other) {
    Report(&other.gameObject(), true, gameObject(), "TRIGGER");
}

void CollosionDetection::OnTriggerExit(Collider& other) {
    Report(&other.gameObject(), false, gameObject(), "TRIGGER");
}

void CollosionDetection::OnCollisionEnter(const Collision& collision) {
    Report(collision.gameObject, true, gameObject(), "COLLIDER");
    if (collision.gameObject && CountsAsGround(*collision.gameObject, "Player"))
        if (SoundController* sounds = SoundController::Instance.Get()) sounds->PlayFall(false);
}

void CollosionDetection::OnCollisionStay(const Collision& collision) {
    if (collision.gameObject && CountsAsGround(*collision.gameObject, "Player")) SetGrounded(true);
}

void CollosionDetection::OnCollisionExit(const Collision& collision) {
    Report(collision.gameObject, false, gameObject(), "COLLIDER");
    SetGrounded(false);
}

}  // namespace vx
