#include "world/BounceSquash.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/physics/Collision.h"
#include "engine/render/MeshRenderer.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<BounceSquash>("BounceSquash")
                              .Field("m_depth", &BounceSquash::m_depth)
                              .Field("m_seconds", &BounceSquash::m_seconds)
                              .Done();

constexpr float c_pi = 3.14159265f;
// The wobble: one dip and a few smaller rebounds within the time.
constexpr float c_wobbles = 2.5f;
}  // namespace

void BounceSquash::OnCollisionEnter(const Collision& collision) {
    const GameObject* other = collision.gameObject;
    if (other && (other->CompareTag("Player") || other->CompareTag("AI"))) Squash();
}

void BounceSquash::Squash() {
    if (m_age >= 0 && m_age < 0.08f) return;  // the other parts of the same landing
    if (m_parts.empty()) Collect();
    m_age = 0;
    Update();
}

float BounceSquash::HeightFactor() const {
    if (m_age < 0) return 1.0f;
    const float t = std::clamp(m_age / std::max(m_seconds, 1e-3f), 0.0f, 1.0f);
    // Down first, then up past rest and back, each swing smaller.
    return 1.0f - m_depth * std::exp(-4.0f * t) * std::sin(2.0f * c_pi * c_wobbles * t) * (1.0f - t);
}

void BounceSquash::Collect() {
    m_parts.clear();
    bool first = true;
    for (MeshRenderer* mesh : gameObject().GetComponentsInChildren<MeshRenderer>(true)) {
        Part p{Ref<MeshRenderer>(mesh), mesh->size, mesh->center, 0.0f};
        if (&mesh->gameObject() != &gameObject())
            p.offsetY = mesh->gameObject().transform().localPosition().y;
        const float bottom = p.offsetY + p.center.y - p.size.y * 0.5f;
        m_bottom = first ? bottom : std::min(m_bottom, bottom);
        first = false;
        m_parts.push_back(p);
    }
}

void BounceSquash::Apply(float height, float width) {
    for (const Part& p : m_parts) {
        MeshRenderer* mesh = p.mesh.Get();
        if (!mesh) continue;
        const float middle = p.offsetY + p.center.y;
        mesh->size = Vec3(p.size.x * width, p.size.y * height, p.size.z * width);
        mesh->center = Vec3(p.center.x, m_bottom + (middle - m_bottom) * height - p.offsetY, p.center.z);
    }
}

void BounceSquash::Update() {
    if (m_age < 0) return;
    if (m_age >= m_seconds) {
        Apply(1.0f, 1.0f);
        m_age = -1;
        return;
    }
    const float height = HeightFactor();
    Apply(height, 1.0f + (1.0f - height) * 0.4f);
    m_age += Time::deltaTime();
}

}  // namespace vx
