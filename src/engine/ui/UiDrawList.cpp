/*
 * Collects rectangles as indexed triangles, batched by texture in the order they were added.
 */
#include "engine/ui/UiDrawList.h"

namespace vx {

void UiDrawList::Clear() {
    m_vertices.clear();
    m_indices.clear();
    m_batches.clear();
}

void UiDrawList::AddQuad(const UiFrame& frame, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Vec4& color,
                         const std::shared_ptr<const UiTexture>& texture) {
    if (!(max.x > min.x) || !(max.y > min.y) || color.w <= 0.0f) return;
    // Only the last batch may grow, or drawing order would change: textures A, B, A make three
    // batches.
    if (m_batches.empty() || m_batches.back().texture != texture)
        m_batches.push_back({texture, static_cast<uint32_t>(m_indices.size()), 0});
    const auto base = static_cast<uint32_t>(m_vertices.size());
    m_vertices.push_back({frame.ToScreen(min), uvMin, color});
    m_vertices.push_back({frame.ToScreen({min.x, max.y}), {uvMin.x, uvMax.y}, color});
    m_vertices.push_back({frame.ToScreen(max), uvMax, color});
    m_vertices.push_back({frame.ToScreen({max.x, min.y}), {uvMax.x, uvMin.y}, color});
    // Corners go round from `min`, so both triangles share the diagonal 0-2.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m_indices.push_back(base + i);
    m_batches.back().indexCount += 6;
}

}  // namespace vx
