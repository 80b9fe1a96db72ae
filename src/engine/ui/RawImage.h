#pragma once
// Shows a whole texture (or the part of it in `uvRect`: x, y, width, height in texture
// coordinates) stretched over the widget, tinted by `color`: a picture file, a video frame, or a
// renderer texture (`SetRendererTexture`), or a render texture that a camera draws into
// (`SetRenderTexture`).

#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTexture.h"

namespace vx {

class RawImage : public Graphic {
public:
    const std::shared_ptr<const UiTexture>& texture() const { return m_texture; }
    /// Shows a renderer texture with pixels in memory (a video frame, say); its pixels are copied
    /// again whenever its revision moves on.
    void SetRendererTexture(std::shared_ptr<const Texture> texture);
    /// Shows what a camera draws into `texture` (nothing until the renderer has drawn into it).
    void SetRenderTexture(std::shared_ptr<RenderTexture> texture);

    void Populate(UiDrawList& list, const UiFrame& frame, float groupAlpha) override;

    std::shared_ptr<const UiTexture> m_texture;
    Vec4 m_uvRect{0.0f, 0.0f, 1.0f, 1.0f};

private:
    std::shared_ptr<RenderTexture> m_renderTexture;
    std::shared_ptr<const Texture> m_rendererTexture;
    std::shared_ptr<UiTexture> m_rendererTextureView;
    uint64_t m_rendererTextureRevision = 0;
    std::shared_ptr<UiTexture> m_renderTextureView;
};

}  // namespace vx
