#pragma once
// Position, rotation and scale of a game object relative to its parent, with world-space getters
// and setters. Setting a world value on a child computes the local value from the parent.
// The hierarchy itself (who owns whom) is kept by the game objects; a transform reads it.

#include <string_view>
#include <vector>

#include "engine/MathUtil.h"
#include "engine/Object.h"

namespace vx {

class GameObject;

class Transform final : public Object {
public:
    explicit Transform(GameObject& owner) : m_gameObject(&owner) {}

    GameObject& gameObject() const { return *m_gameObject; }

    // Local space.
    const Vec3& localPosition() const { return m_localPosition; }
    const Quat& localRotation() const { return m_localRotation; }
    const Vec3& localScale() const { return m_localScale; }
    void SetLocalPosition(const Vec3& p) { m_localPosition = p; }
    void SetLocalRotation(const Quat& q) { m_localRotation = glm::normalize(q); }
    void SetLocalScale(const Vec3& s) { m_localScale = s; }
    Vec3 localEulerAngles() const { return math::ToEuler(m_localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) { m_localRotation = math::FromEuler(degrees); }

    // World space.
    Vec3 position() const;
    Quat rotation() const;
    /// The product of the scales up the hierarchy (exact for unrotated or uniform scales).
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& worldPosition);
    void SetRotation(const Quat& worldRotation);
    void SetPositionAndRotation(const Vec3& worldPosition, const Quat& worldRotation);
    Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(math::FromEuler(degrees)); }

    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    /// The local-to-world matrix.
    glm::mat4 localToWorldMatrix() const;

    // Hierarchy.
    Transform* parent() const;
    /// Makes this object a child of `newParent` (null: a root of its scene). With
    /// `worldPositionStays` the world pose is kept, otherwise the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    /// The direct child with that name, or a path of names separated by '/'; null if none.
    Transform* Find(std::string_view nameOrPath) const;
    /// This transform and every descendant, parents before children, children in order.
    std::vector<Transform*> DepthFirst() const;

private:
    GameObject* m_gameObject;
    Vec3 m_localPosition{0.0f};
    Quat m_localRotation = math::Identity();
    Vec3 m_localScale{1.0f};
};

}  // namespace vx
