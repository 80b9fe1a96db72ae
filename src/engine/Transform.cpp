/*
 * Works out world poses from local ones and caches them per transform. A getter asks its parent
 * for the same kind of value, so one read fills the cache along the chain up to the root, while a
 * setter clears it for the whole subtree below. World setters turn their argument into a local
 * value through the parent and store only that. The m_kept bits are the shared state: any code
 * that changes a local value must call WorldChanged or WorldTurned afterwards, or readers get old
 * poses.
 */
#include "engine/Transform.h"

#include <cmath>

#include "engine/GameObject.h"

namespace vx {

Transform* Transform::parent() const {
    GameObject* p = m_gameObject->parentObject();
    return p ? &p->transform() : nullptr;
}

// Clearing m_kept also drops c_invertible, so the inverse is judged again for the new matrix. The
// walk doesn't stop at children that are already stale, because their version counters must still
// advance for readers that compare them.
void Transform::WorldChanged() {
    ++m_worldVersion;
    ++m_placeVersion;
    m_kept = 0;
    for (const auto& child : m_gameObject->children())
        child->transform().WorldChanged();
}

// Leaves m_placeVersion alone, which is how a reader can tell a pure turn from a move. The cached
// values are all dropped even so, since the matrix and rotation depend on the turn.
void Transform::WorldTurned() {
    ++m_worldVersion;
    m_kept = 0;
    // A child at this origin stays there (its position is this one's and its scale is the
    // product of the scales, which a turn leaves alone); any other child swings round it.
    for (const auto& child : m_gameObject->children()) {
        Transform& t = child->transform();
        if (t.m_localPosition == Vec3(0.0f))
            t.WorldTurned();
        else
            t.WorldChanged();
    }
}

Vec3 Transform::position() const {
    if (!(m_kept & c_positionKept)) {
        Transform* p = parent();
        m_worldPosition = p ? p->TransformPoint(m_localPosition) : m_localPosition;
        m_kept |= c_positionKept;
    }
    return m_worldPosition;
}

// Normalizing at each level keeps rounding errors from building up along a deep hierarchy.
Quat Transform::rotation() const {
    if (!(m_kept & c_rotationKept)) {
        Transform* p = parent();
        m_worldRotation = p ? glm::normalize(p->rotation() * m_localRotation) : m_localRotation;
        m_kept |= c_rotationKept;
    }
    return m_worldRotation;
}

Vec3 Transform::lossyScale() const {
    if (!(m_kept & c_scaleKept)) {
        Transform* p = parent();
        m_worldScale = p ? p->lossyScale() * m_localScale : m_localScale;
        m_kept |= c_scaleKept;
    }
    return m_worldScale;
}

// Points go through the full matrices: under a parent with an uneven scale, a rotated child
// stretches along the parent's axes, which a product of rotations and scales would miss.
Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(localToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    // c_inverseKept is set even if no inverse exists, so the determinant of a flat matrix is
    // tested once per change and not on every call.
    if (!(m_kept & c_inverseKept)) {
        const glm::mat4& m = localToWorldMatrix();
        float det = glm::determinant(m);
        if (std::isfinite(det) && std::abs(det) > 1e-30f) {
            m_inverseMatrix = glm::inverse(m);
            m_kept |= c_invertible;
        }
        m_kept |= c_inverseKept;
    }
    if (m_kept & c_invertible) return Vec3(m_inverseMatrix * Vec4(world, 1.0f));
    // A zero scale flattens space: undo what can be undone and leave the flattened axes at 0.
    Vec3 s = lossyScale();
    Vec3 d = glm::inverse(rotation()) * (world - position());
    // With a scale of (2, 0, 1) and d = (4, 3, 1) the result is (2, 0, 1): the flattened y axis
    // gives 0 in place of a division by zero.
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

const glm::mat4& Transform::localToWorldMatrix() const {
    if (!(m_kept & c_matrixKept)) {
        // Scaling the columns of the rotation matrix makes the local scale act before the
        // rotation; the fourth column then adds the translation.
        glm::mat4 local = glm::mat4_cast(m_localRotation);
        local[0] *= m_localScale.x;
        local[1] *= m_localScale.y;
        local[2] *= m_localScale.z;
        local[3] = glm::vec4(m_localPosition, 1.0f);
        Transform* p = parent();
        m_worldMatrix = p ? p->localToWorldMatrix() * local : local;
        m_kept |= c_matrixKept;
    }
    return m_worldMatrix;
}

void Transform::SetPosition(const Vec3& worldPosition) {
    Transform* p = parent();
    m_localPosition = p ? p->InverseTransformPoint(worldPosition) : worldPosition;
    WorldChanged();
}

void Transform::SetRotation(const Quat& worldRotation) {
    Transform* p = parent();
    m_localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * worldRotation : worldRotation);
    WorldTurned();
}

void Transform::SetPositionAndRotation(const Vec3& worldPosition, const Quat& worldRotation) {
    // As SetPosition then SetRotation (both local values come from the parent alone), with one
    // change passed down.
    Transform* p = parent();
    m_localPosition = p ? p->InverseTransformPoint(worldPosition) : worldPosition;
    m_localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * worldRotation : worldRotation);
    WorldChanged();
}

// The world pose is read before Reparent, because afterwards the getters would use the new parent.
// The local scale is left as it is in both modes, so the lossy scale can change with the parent.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    const Vec3 pos = position();
    const Quat rot = rotation();
    m_gameObject->Reparent(newParent ? &newParent->gameObject() : nullptr);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
    }
}

Transform* Transform::GetChild(int index) const {
    const auto& c = m_gameObject->children();
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return &c[static_cast<size_t>(index)]->transform();
}

// Takes the first child with a matching name at each level and doesn't go back to try a sibling of
// the same name. An empty path gives this transform itself, and "Lid/" gives the same as "Lid".
Transform* Transform::Find(std::string_view nameOrPath) const {
    const Transform* current = this;
    while (!nameOrPath.empty()) {
        size_t slash = nameOrPath.find('/');
        std::string_view part = nameOrPath.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : current->m_gameObject->children()) {
            if (child->name() == part) {
                next = &child->transform();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        nameOrPath = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

std::vector<Transform*> Transform::DepthFirst() const {
    std::vector<Transform*> out;
    std::vector<const Transform*> stack{this};
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        out.push_back(const_cast<Transform*>(t));
        const auto& c = t->m_gameObject->children();
        // Children are pushed last to first so that the first one is popped next: a root with A
        // (holding A1) and B gives root, A, A1, B.
        for (auto it = c.rbegin(); it != c.rend(); ++it)
            stack.push_back(&(*it)->transform());
    }
    return out;
}

}  // namespace vx
