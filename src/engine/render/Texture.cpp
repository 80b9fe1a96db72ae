/*
 * Makes pixel textures from a size or an image file, and lets code hand a picture to a render
 * texture.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>

#include "engine/render/ImageFile.h"

namespace vx {

// The buffer is sized from the clamped members, which must stay declared before it; filling with
// 255 makes a new texture opaque white.
Texture::Texture(int width, int height)
    : m_width(std::max(1, width)),
      m_height(std::max(1, height)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 255) {
}

std::shared_ptr<Texture> Texture::Load(const std::string& file, std::string* error) {
    std::optional<ImagePixels> image = ReadImageFile(file, error);
    if (!image) return nullptr;
    auto texture = std::make_shared<Texture>(image->width, image->height);
    texture->m_pixels = std::move(image->rgba);
    return texture;
}

std::shared_ptr<const Texture> Texture::LoadAsset(const std::string& file, std::string* error) {
    return Load(file, error);
}

namespace {
std::atomic<uint64_t> s_nextRenderTextureId{1};
}

RenderTexture::RenderTexture(int width, int height)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_id(s_nextRenderTextureId++) {
}

void RenderTexture::WritePixels(std::vector<uint8_t>& rgba) {
    if (rgba.size() != static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4) return;
    if (!m_written) {
        m_written = std::make_shared<Texture>(m_width, m_height);
        m_writtenView = m_written;
    }
    // Swapping copies no pixels and returns an equally sized buffer for the caller to refill, all
    // white after the first call.
    m_written->mutablePixels().swap(rgba);
    m_written->Touch();
}

}  // namespace vx
