#pragma once
// The look of a trampoline throwing: when a part of a figure ("Player" or "AI") lands on it, the
// whole trampoline (its meshes and its children's, turned ones too, such as springs lying along
// the frame) squashes down about its lowest point, widens a little, and springs back with a short
// wobble. Only the meshes change: the colliders, and so the throw itself, stay as they are.

#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"

namespace vx {

class MeshRenderer;

class BounceSquash final : public Component {
public:
    /// Depth of the wobble: the deepest point loses about 0.6 of it from the height.
    float m_depth = 0.45f;
    /// Seconds the wobble lasts.
    float m_seconds = 0.6f;

    void OnCollisionEnter(const Collision& collision) override;
    void Update() override;

    /// Starts the squash (a squash already under way goes on if it has only just begun).
    void Squash();
    bool IsSquashing() const { return m_age >= 0; }
    /// The height factor now (1 at rest).
    float HeightFactor() const;

private:
    struct Part {
        Ref<MeshRenderer> mesh;
        Vec3 size{1.0f};
        Vec3 center{0.0f};
        Vec3 offset{0.0f};     // the mesh object's place in the trampoline's space
        glm::mat3 turn{1.0f};  // its axes in the trampoline's space
    };
    void Collect();
    void Apply(float height, float width);

    std::vector<Part> m_parts;
    float m_bottom = 0;
    float m_age = -1;
};

}  // namespace vx
