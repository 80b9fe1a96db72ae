#include "game/CollosionDetection.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "audio_fx/SoundController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleEmitter.h"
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

void CollosionDetection::OnTriggerEnter(Collider& other) {
    Report(&other.gameObject(), true, gameObject(), "TRIGGER");
}

void CollosionDetection::OnTriggerExit(Collider& other) {
    Report(&other.gameObject(), false, gameObject(), "TRIGGER");
}

void CollosionDetection::OnCollisionEnter(const Collision& collision) {
    Report(collision.gameObject, true, gameObject(), "COLLIDER");
    if (!collision.gameObject || !CountsAsGround(*collision.gameObject, "Player")) return;
    TouchGround(collision.collider);
    // A landing of the figure in play; the parts touching the ground as the level loads, and
    // those that brush it again as the figure takes off, are no landing.
    const GameManager* manager = GameManager::Instance.Get();
    if (!manager || manager->IsWaiting()) return;
    const PlayerController* player = PlayerController::Instance.Get();
    if (player && player->LastPushTime() >= 0 && Time::time() - player->LastPushTime() < c_takeOffSeconds)
        return;
    if (SoundController* sounds = SoundController::Instance.Get()) sounds->PlayFall(false);
    const float speed =
        std::abs(glm::dot(collision.relativeVelocity,
                          collision.contacts.empty() ? Vec3(0, 1, 0) : collision.contacts[0].normal));
    if (speed >= c_hardLandingSpeed && !collision.contacts.empty()) Dust(collision.contacts[0].point, speed);
}

void CollosionDetection::Dust(const Vec3& at, float speed) {
    // One puff per landing: the other parts that land in the same moment add nothing.
    static ProcessStatic<float> s_lastDust(-1.0f);
    if (*s_lastDust >= 0 && Time::time() - *s_lastDust < 0.25f && Time::time() >= *s_lastDust) return;
    *s_lastDust = Time::time();
    // Puffs are kept for the level: one whose particles are gone has switched itself off and
    // is sent off again, so landings make no objects after the first few.
    static ProcessStatic<std::vector<Ref<GameObject>>> s_puffs;
    std::erase_if(*s_puffs, [](const Ref<GameObject>& r) { return !r; });
    GameObject* puff = nullptr;
    for (const Ref<GameObject>& r : *s_puffs)
        if (!r->activeSelf()) {
            puff = r.Get();
            break;
        }
    ParticleEmitter* dust = nullptr;
    if (puff) {
        dust = puff->GetComponent<ParticleEmitter>();
    } else {
        puff = CurrentWorld().CreateObject("LandingDust");
        // Off while it is set up: the burst goes off as it comes on.
        puff->SetActive(false);
        dust = puff->AddComponent<ParticleEmitter>();
        dust->m_deactivateWhenDone = true;
        s_puffs->emplace_back(puff);
    }
    if (!dust) return;
    puff->transform().SetPosition(at + Vec3(0.0f, 0.05f, 0.0f));
    dust->m_burst = static_cast<int>(std::clamp(speed * 2.0f, 10.0f, 24.0f));
    dust->m_lifetime = 0.55f;
    // Puffs thrown out low and to the sides, where the figure hit, thinning as they spread.
    dust->m_speed = std::clamp(speed * 0.5f, 2.5f, 5.0f);
    dust->m_direction = Vec3(0, 1, 0);
    dust->m_spread = 85.0f;
    dust->m_gravity = 1.0f;
    dust->m_drag = 4.0f;
    dust->m_size = 0.1f;
    dust->m_endSize = 0.3f;
    dust->m_box = Vec3(0.6f, 0.05f, 0.6f);
    dust->m_colors = {Color{0.95f, 0.92f, 0.86f, 0.5f}, Color{0.88f, 0.84f, 0.76f, 0.4f}};
    puff->SetActive(true);
}

void CollosionDetection::OnCollisionStay(const Collision& collision) {
    if (!collision.gameObject || !CountsAsGround(*collision.gameObject, "Player")) return;
    TouchGround(collision.collider);
    SetGrounded(true);
}

void CollosionDetection::OnCollisionExit(const Collision& collision) {
    Report(collision.gameObject, false, gameObject(), "COLLIDER");
    // The ended contact is removed before the query below, so that it does not itself keep the
    // figure grounded.
    LeaveGround(collision.collider);
    static const std::vector<Ref<Rigidbody>> s_noFigure;
    const PlayerController* player = PlayerController::Instance.Get();
    if (!FigureTouchesGround(player ? player->m_ragdollRigidbody : s_noFigure)) SetGrounded(false);
}

}  // namespace vx
