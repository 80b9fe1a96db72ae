/*
 * Spins a pickup and, on the first touch by a collider tagged "Player", hides it, counts it with
 * the GameManager and sets off sound, haptics and a splash. The touch only starts the splash;
 * Update then carries it on through StepSplash, which grows it, fades it and switches it off. The
 * two share m_splashAge, where a negative value means no splash is running.
 */
#include "game/Coin.h"

#include <algorithm>

#include "audio_fx/HapticCues.h"
#include "audio_fx/SoundsMan.h"
#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameManager.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<Coin>("Coin")
                              .Field("m_coinObject", &Coin::m_coinObject)
                              .Field("m_coinFx", &Coin::m_coinFx)
                              .Field("m_splashFx", &Coin::m_splashFx)
                              .Field("RotateX", &Coin::RotateX)
                              .Field("RotateY", &Coin::RotateY)
                              .Field("RotateZ", &Coin::RotateZ)
                              .Done();
}  // namespace

void Coin::Start() {
    m_isUsed = false;
    if (m_splashFx) m_splashFx->SetActive(false);
}

void Coin::Update() {
    StepSplash();
    if (!m_coinObject) return;
    Transform& t = m_coinObject->transform();
    const Vec3 angles(RotateX, RotateY, RotateZ);
    // The quaternion is rebuilt only when the angles change, since the same step is applied again
    // on every update.
    if (angles != m_spinAngles) {
        m_spinAngles = angles;
        m_spinStep = math::FromEuler(angles);
    }
    t.SetLocalRotation(t.localRotation() * m_spinStep);
}

void Coin::OnTriggerEnter(Collider& other) {
    // A figure with several colliders can enter more than once; the flag makes the coin count
    // once.
    if (!other.gameObject().CompareTag("Player") || m_isUsed) return;
    m_isUsed = true;
    if (GameObject* splash = m_splashFx.Get()) {
        m_splashMeshes.clear();
        // Start left the splash inactive, so inactive children are asked for too. The stored
        // alphas are the base the fade scales from.
        for (MeshRenderer* mesh : splash->GetComponentsInChildren<MeshRenderer>(true))
            m_splashMeshes.emplace_back(Ref<MeshRenderer>(mesh), mesh->color.a);
        splash->SetActive(true);
        m_splashAge = 0;
        m_splashScale = splash->transform().localScale();
        StepSplash();
    }
    if (m_coinObject) m_coinObject->SetActive(false);
    if (m_coinFx) m_coinFx->SetActive(false);
    if (GameManager* manager = GameManager::Instance.Get()) manager->AddCoin();
    SoundsMan::Play("coin", 0.0f);
    Buzz(HapticCue::Coin);
    if (*s_onTaken) (*s_onTaken)(transform().position());
}

void Coin::StepSplash() {
    GameObject* splash = m_splashFx.Get();
    if (m_splashAge < 0 || !splash) return;
    // Clamped because the squared fade would rise again past 1: at 1.2 it gives 0.04. Halfway, a
    // quarter of the alpha is left.
    const float t = std::min(1.0f, m_splashAge / c_splashSeconds);
    splash->transform().SetLocalScale(m_splashScale * (1.0f + (c_splashGrowth - 1.0f) * t));
    for (auto& [mesh, alpha] : m_splashMeshes)
        if (MeshRenderer* m = mesh.Get()) m->color.a = alpha * (1.0f - t) * (1.0f - t);
    if (t >= 1.0f) {
        splash->SetActive(false);
        m_splashAge = -1;
        return;
    }
    m_splashAge += Time::deltaTime();
}

}  // namespace vx
