#pragma once
// Makes every surface that a swipe cannot launch from ("NoJump") look it, including the thin
// faces that stand along a ledge's riser: those are a few centimetres across and seen nearly
// edge-on from the side camera, so on their own they show as a sliver of the course's colour.
// When its scene starts, each box mesh tagged "NoJump" thinner than `m_thinnest` along the
// course (X) and without a picture of its own gets
//   - the hazard picture `m_faceTexture` on the face itself (the riser, seen at an angle), and
//   - a hazard edge: a strip `m_edgeWidth` wide and as high as the face, of square tiles of
//     `m_edgeTexture`, on the side of the ledge that faces the camera (+Z), running down the
//     riser's corner and laid over the ledge's front (the solid side of the face; centred on
//     the face where neither side is solid).
// Meshes only: no collider is added or changed. Scene fields: "m_faceTexture", "m_edgeTexture",
// "m_edgeWidth" (m, 0.22), "m_thinnest" (m, 0.2).

#include <memory>

#include "engine/Component.h"

namespace vx {

class Texture;

class NoJumpMarks final : public Component {
public:
    std::shared_ptr<const Texture> m_faceTexture;
    std::shared_ptr<const Texture> m_edgeTexture;
    float m_edgeWidth = 0.22f;
    float m_thinnest = 0.2f;

    void Start() override;

    /// The faces marked when the scene started.
    int marked() const { return m_marked; }

private:
    int m_marked = 0;
};

}  // namespace vx
