/*
 * Registers the fields of the collider types with the registry during static initialisation, and
 * implements their setters and the search for the body a collider belongs to. The setters touch no
 * Bullet object: they store the value and raise the dirty flag, so the shape in the simulation
 * lags behind the component until it is rebuilt.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

namespace {
// The && chain runs left to right, so Collider is registered before the three shapes that name it
// in Base<Collider>(); a false result would skip the rest.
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
    // An unchanged value returns before the flag is raised, so setting the same trigger state
    // again costs no rebuild. The other setters mark the shape dirty even for an equal value.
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

// Nothing is cached: each call walks up from the collider's own object. A disabled body does not
// end the walk, so with a disabled body on the child and an enabled one on its parent, the
// parent's is returned.
Rigidbody* Collider::attachedRigidbody() const {
    for (GameObject* go = &gameObject(); go; go = go->parentObject())
        if (Rigidbody* rb = go->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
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
