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
    // With the defaults, age 0.06 gives t = 0.1: the exponential is 0.67, the sine 1 and the last
    // factor 0.9, so the height is 1 - 0.45 x 0.60 = 0.73. The factor (1 - t) makes the wobble end
    // exactly at rest.
    const float t = std::clamp(m_age / std::max(m_seconds, 1e-3f), 0.0f, 1.0f);
    // Down first, then up past rest and back, each swing smaller.
    return 1.0f - m_depth * std::exp(-4.0f * t) * std::sin(2.0f * c_pi * c_wobbles * t) * (1.0f - t);
}

namespace {
// How much each of a mesh's own axes reaches along the trampoline's axes (1 for an axis that lies
// along one of them).
Vec3 Along(const glm::mat3& turn, const Vec3& parent) {
    Vec3 out(0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i] += std::abs(turn[i][j]) * parent[j];
    return out;
}
}  // namespace

void BounceSquash::Collect() {
    m_parts.clear();
    bool first = true;
    const Transform& root = transform();
    const Quat toRoot = glm::inverse(root.rotation());
    for (MeshRenderer* mesh : gameObject().GetComponentsInChildren<MeshRenderer>(true)) {
        Part p{Ref<MeshRenderer>(mesh), mesh->size, mesh->center, Vec3(0.0f), glm::mat3(1.0f)};
        const Transform& at = mesh->transform();
        if (&at != &root) {
            p.offset = toRoot * (at.position() - root.position());
            p.turn = glm::mat3_cast(toRoot * at.rotation());
        }
        const float middle = p.offset.y + (p.turn * p.center).y;
        const float bottom = middle - 0.5f * Along(glm::transpose(p.turn), p.size).y;
        m_bottom = first ? bottom : std::min(m_bottom, bottom);
        first = false;
        m_parts.push_back(p);
    }
}

void BounceSquash::Apply(float height, float width) {
    const Vec3 stretch(width, height, width);
    for (const Part& p : m_parts) {
        MeshRenderer* mesh = p.mesh.Get();
        if (!mesh) continue;
        if (height == 1.0f && width == 1.0f) {  // at rest: exactly as built
            mesh->size = p.size;
            mesh->center = p.center;
            continue;
        }
        // The trampoline's stretch, taken along the mesh's own axes.
        mesh->size = p.size * Along(p.turn, stretch);
        const float middle = p.offset.y + (p.turn * p.center).y;
        const float lowered = m_bottom + (middle - m_bottom) * height - middle;
        mesh->center = p.center + glm::transpose(p.turn) * Vec3(0.0f, lowered, 0.0f);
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
    // A height of 0.75 gives a width of 1.1; on a rebound above 1 the meshes turn narrower
    // instead.
    Apply(height, 1.0f + (1.0f - height) * 0.4f);
    m_age += Time::deltaTime();
}

}  // namespace vx
