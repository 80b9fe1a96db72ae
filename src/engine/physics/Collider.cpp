#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

namespace {
const bool s_registered = Collider::RegisterType() && BoxCollider::RegisterType() &&
                          SphereCollider::RegisterType() && CapsuleCollider::RegisterType();
}

bool Collider::RegisterType() {
    return Registry::Type<Collider>("Collider")
        .Field("isTrigger", &Collider::m_isTrigger)
        .Field("center", &Collider::m_center)
        .Field("friction", &Collider::m_friction)
        .Field("bounciness", &Collider::m_bounciness)
        .Done();
}

bool BoxCollider::RegisterType() {
    return Registry::Type<BoxCollider>("BoxCollider")
        .Field("size", &BoxCollider::m_size)
        .Base<Collider>()
        .Done();
}

bool SphereCollider::RegisterType() {
    return Registry::Type<SphereCollider>("SphereCollider")
        .Field("radius", &SphereCollider::m_radius)
        .Base<Collider>()
        .Done();
}

bool CapsuleCollider::RegisterType() {
    return Registry::Type<CapsuleCollider>("CapsuleCollider")
        .Field("radius", &CapsuleCollider::m_radius)
        .Field("height", &CapsuleCollider::m_height)
        .Field("direction", &CapsuleCollider::m_direction)
        .Base<Collider>()
        .Done();
}

Collider::~Collider() = default;

void Collider::SetIsTrigger(bool isTrigger) {
    if (m_isTrigger == isTrigger) return;
    m_isTrigger = isTrigger;
    MarkDirty();
}
void Collider::SetFriction(float friction) {
    m_friction = friction;
    MarkDirty();
}
void Collider::SetBounciness(float bounciness) {
    m_bounciness = bounciness;
    MarkDirty();
}
void Collider::SetCenter(const Vec3& center) {
    m_center = center;
    MarkDirty();
}

Rigidbody* Collider::attachedRigidbody() const {
    for (GameObject* go = &gameObject(); go; go = go->parentObject())
        if (Rigidbody* rb = go->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::GetWorldBounds(Vec3& min, Vec3& max) const {
    const Transform& t = transform();
    Vec3 scale = glm::abs(t.lossyScale());
    Vec3 half(0.0f);
    switch (m_shape) {
        case ColliderShape::Box:
            half = glm::abs(static_cast<const BoxCollider*>(this)->size()) * scale * 0.5f;
            break;
        case ColliderShape::Sphere: {
            float r = std::abs(static_cast<const SphereCollider*>(this)->radius()) *
                      std::max({scale.x, scale.y, scale.z});
            half = Vec3(r);
            break;
        }
        case ColliderShape::Capsule: {
            auto* cap = static_cast<const CapsuleCollider*>(this);
            int d = std::clamp(cap->direction(), 0, 2);
            float r = std::abs(cap->radius()) * std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
            half = Vec3(r);
            half[d] = std::max(r, std::abs(cap->height()) * scale[d] * 0.5f);
            break;
        }
    }
    Vec3 c = t.TransformPoint(m_center);
    glm::mat3 rot = glm::mat3_cast(t.rotation());
    Vec3 ext(0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ext[i] += std::abs(rot[j][i]) * half[j];
    min = c - ext;
    max = c + ext;
}

void BoxCollider::SetSize(const Vec3& size) {
    m_size = size;
    MarkDirty();
}
void SphereCollider::SetRadius(float radius) {
    m_radius = radius;
    MarkDirty();
}
void CapsuleCollider::SetRadius(float radius) {
    m_radius = radius;
    MarkDirty();
}
void CapsuleCollider::SetHeight(float height) {
    m_height = height;
    MarkDirty();
}
void CapsuleCollider::SetDirection(int direction) {
    m_direction = direction;
    MarkDirty();
}

}  // namespace vx
