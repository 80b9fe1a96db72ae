#include "game/Coin.h"

#include "audio_fx/SoundsMan.h"
#include "engine/Engine.h"
#include "engine/physics/Collider.h"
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
    if (!m_coinObject) return;
    Transform& t = m_coinObject->transform();
    t.SetLocalRotation(t.localRotation() * math::FromEuler(Vec3(RotateX, RotateY, RotateZ)));
}

void Coin::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player") || m_isUsed) return;
    m_isUsed = true;
    if (m_splashFx) m_splashFx->SetActive(true);
    if (m_coinObject) m_coinObject->SetActive(false);
    if (m_coinFx) m_coinFx->SetActive(false);
    if (GameManager* manager = GameManager::Instance.Get()) manager->AddCoin();
    SoundsMan::Play("coin", 0.0f);
}

}  // namespace vx
