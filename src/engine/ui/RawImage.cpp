/*
 * Draws one quad from one of three sources: an assigned texture, a renderer texture whose pixels
 * are copied from memory, or a render texture sampled through its GL name. Each setter drops the
 * source set by the other, and Populate brings the matching view up to date before it draws.
 */
#include "engine/ui/RawImage.h"

#include "engine/Registry.h"

namespace vx {
namespace {

const bool s_registered = Registry::Type<RawImage>("RawImage")
                              .Base<Graphic>()
                              .Field("texture", &RawImage::m_texture)
                              .Field("uvRect", &RawImage::m_uvRect)
                              .Done();

}  // namespace

void RawImage::SetRenderTexture(std::shared_ptr<RenderTexture> texture) {
    m_renderTexture = std::move(texture);
    // The view carries the old target's GL name and size, so Populate has to make a new one.
    m_renderTextureView.reset();
    m_rendererTexture.reset();
    m_rendererTextureRevision = 0;
    // Cleared only when there is a new source; passing null leaves `m_texture` as it is.
    if (m_renderTexture) m_texture.reset();
}

void RawImage::SetRendererTexture(std::shared_ptr<const Texture> texture) {
    m_rendererTexture = std::move(texture);
    // Revisions of different textures can be equal: if both stood at 5, the new texture's pixels
    // would not be copied without this.
    m_rendererTextureRevision = 0;
    m_renderTexture.reset();
    if (m_rendererTexture) m_texture.reset();
}

void RawImage::Populate(UiDrawList& list, const UiFrame& frame, float groupAlpha) {
    // Pixels in memory: a renderer texture, or what code wrote into the render texture.
    const Texture* pixels = m_rendererTexture.get();
    if (!pixels && m_renderTexture) pixels = m_renderTexture->writtenPixels().get();
    if (pixels && pixels->revision() != m_rendererTextureRevision) {
        // One copy that follows the texture, so the GPU keeps one texture for it.
        const int w = pixels->width(), h = pixels->height();
        if (!m_rendererTextureView) m_rendererTextureView = std::make_shared<UiTexture>(w, h);
        if (m_rendererTextureView->width() != w || m_rendererTextureView->height() != h)
            m_rendererTextureView->Resize(w, h);
        // Assigning an array of another length would leave the view with pixels that do not fit
        // its width and height.
        if (pixels->pixels().size() == m_rendererTextureView->pixels().size())
            m_rendererTextureView->mutablePixels() = pixels->pixels();
        m_rendererTextureView->Touch();
        m_rendererTextureRevision = pixels->revision();
    }
    // Pixels written by code win over the GL target, so they show even before the renderer has
    // drawn into it.
    if (m_renderTexture && m_renderTexture->writtenPixels()) {
        list.AddQuad(frame, frame.min, frame.max, {m_uvRect.x, m_uvRect.y},
                     {m_uvRect.x + m_uvRect.z, m_uvRect.y + m_uvRect.w}, FinalColor(groupAlpha),
                     m_rendererTextureView);
        return;
    }
    // Routes the copy through `m_texture`, so the last quad draws it and `texture()` returns it.
    if (m_rendererTexture) m_texture = m_rendererTextureView;
    if (m_renderTexture) {
        // The GL name appears once the renderer has drawn into the target.
        if (!m_renderTexture->glTexture()) return;
        // The name 0 is a placeholder: a real name is not 0 here, so the next test puts it in. The
        // same test picks up a target whose GL name changes later.
        if (!m_renderTextureView)
            m_renderTextureView = UiTexture::External(0, m_renderTexture->width(), m_renderTexture->height());
        if (m_renderTextureView->externalTexture() != m_renderTexture->glTexture())
            m_renderTextureView->SetExternalTexture(m_renderTexture->glTexture(), m_renderTexture->width(),
                                                    m_renderTexture->height());
        // A `m_uvRect` of 0.5, 0, 0.5, 1 runs from u 0.5 to 1 and shows the right half.
        list.AddQuad(frame, frame.min, frame.max, {m_uvRect.x, m_uvRect.y},
                     {m_uvRect.x + m_uvRect.z, m_uvRect.y + m_uvRect.w}, FinalColor(groupAlpha),
                     m_renderTextureView);
        return;
    }
    // Without a texture the common model draws the tint colour over the widget: so do we.
    list.AddQuad(frame, frame.min, frame.max, {m_uvRect.x, m_uvRect.y},
                 {m_uvRect.x + m_uvRect.z, m_uvRect.y + m_uvRect.w}, FinalColor(groupAlpha), m_texture);
}

}  // namespace vx
