#pragma once
// The triangles of one frame of UI, in screen pixels (origin bottom left, +y up), in drawing
// order, grouped into batches that share a texture. Widgets add to it; a `UiRenderer` draws it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/MathUtil.h"
#include "engine/ui/UiFrame.h"
#include "engine/ui/UiTexture.h"

namespace vx {

struct UiVertex {
    Vec2 position{0.0f};
    Vec2 uv{0.0f};
    Vec4 color{1.0f};
};

struct UiBatch {
    /// Null: plain colour (the renderer's white texture).
    std::shared_ptr<const UiTexture> texture;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class UiDrawList {
public:
    void Clear();
    /// A rectangle of a widget's own space (`min`..`max`) mapped through `frame`, showing the
    /// texture between `uvMin` and `uvMax` tinted by `color` (premultiplied by nothing).
    void AddQuad(const UiFrame& frame, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Vec4& color,
                 const std::shared_ptr<const UiTexture>& texture);

    const std::vector<UiVertex>& vertices() const { return m_vertices; }
    const std::vector<uint32_t>& indices() const { return m_indices; }
    const std::vector<UiBatch>& batches() const { return m_batches; }
    bool empty() const { return m_indices.empty(); }

private:
    std::vector<UiVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<UiBatch> m_batches;
};

}  // namespace vx
