#pragma once
// Position, rotation and scale of a game object relative to its parent, with world-space getters
// and setters. Setting a world value on a child computes the local value from the parent.
// The hierarchy itself (who owns whom) is kept by the game objects; a transform reads it.
//
// The world values (matrix, position, rotation, scale) are worked out when first asked for and
// kept until this transform or one above it changes: a change marks its whole subtree stale.
// A kept value is the same to the bit as one worked out afresh.

#include <cstdint>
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
    void SetLocalPosition(const Vec3& p) {
        m_localPosition = p;
        WorldChanged();
    }
    void SetLocalRotation(const Quat& q) {
        m_localRotation = glm::normalize(q);
        WorldTurned();
    }
    void SetLocalScale(const Vec3& s) {
        m_localScale = s;
        WorldChanged();
    }
    Vec3 localEulerAngles() const { return math::ToEuler(m_localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) {
        m_localRotation = math::FromEuler(degrees);
        WorldTurned();
    }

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
    const glm::mat4& localToWorldMatrix() const;

    // Hierarchy.
    Transform* parent() const;
    /// Makes this object a child of `newParent` (null: a root of its scene). With
    /// `worldPositionStays` the world pose is kept, otherwise the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* GetChild(int index) const;
    /// The direct child with that name, or a path of names separated by '/'; null if none.
    Transform* Find(std::string_view nameOrPath) const;
    /// This transform and every descendant, parents before children, children in order.
    std::vector<Transform*> DepthFirst() const;

    /// Counts the changes of this transform's world pose (its own or one above it); a reader
    /// that keeps the last count seen knows whether it moved since.
    uint64_t worldVersion() const { return m_worldVersion; }
    /// Counts the changes that may have moved this transform's world position or changed its
    /// lossy scale: a turn of this transform, or of one above whose children down to this one all
    /// sit at their parents' origins, changes the world version only.
    uint64_t placeVersion() const { return m_placeVersion; }

private:
    friend class GameObject;
    enum : uint8_t {
        c_matrixKept = 1,
        c_positionKept = 2,
        c_rotationKept = 4,
        c_scaleKept = 8,
        c_inverseKept = 16,  // m_inverseMatrix and c_invertible are current
        c_invertible = 32,   // the matrix has an inverse (in m_inverseMatrix)
    };
    /// The world values of this transform and everything below are stale.
    void WorldChanged();
    /// As WorldChanged, for a new rotation of this transform alone: its world position and scale
    /// stay, and so do those of the children at its origin.
    void WorldTurned();

    GameObject* m_gameObject;
    Vec3 m_localPosition{0.0f};
    Quat m_localRotation = math::Identity();
    Vec3 m_localScale{1.0f};
    // Kept world values; a bit of m_kept says which are current. A transform keeps a value only
    // while its parent keeps the one it was worked out from, so a stale transform has nothing
    // current below it.
    mutable uint8_t m_kept = 0;
    mutable glm::mat4 m_worldMatrix{1.0f};
    mutable glm::mat4 m_inverseMatrix{1.0f};
    mutable Vec3 m_worldPosition{0.0f};
    mutable Quat m_worldRotation = math::Identity();
    mutable Vec3 m_worldScale{1.0f};
    uint64_t m_worldVersion = 0;
    uint64_t m_placeVersion = 0;
};

}  // namespace vx
