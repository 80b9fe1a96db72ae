/*
 * Creates UI textures from blank pixels, a decoded picture or a GL name, and keeps size and pixel
 * buffer in step. Resize and SetExternalTexture end with Touch, so the revision tells the renderer
 * that its copy is out of date.
 */
#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <atomic>

#include "engine/render/ImageFile.h"

namespace vx {
namespace {
std::atomic<uint64_t> s_nextId{1};
}

// The buffer's length uses m_width and m_height, so both must stay declared before m_pixels. A 2 x
// 3 texture takes 24 bytes; a negative side counts as 0.
UiTexture::UiTexture(int width, int height)
    : m_width(std::max(0, width)),
      m_height(std::max(0, height)),
      m_id(s_nextId++),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0) {
}

std::shared_ptr<UiTexture> UiTexture::Load(const std::string& file, std::string* error) {
    std::optional<ImagePixels> image = ReadImageFile(file, error);
    if (!image) return nullptr;
    auto texture = std::make_shared<UiTexture>(image->width, image->height);
    texture->m_pixels = std::move(image->rgba);
    texture->m_label = file;
    return texture;
}

std::shared_ptr<const UiTexture> UiTexture::LoadAsset(const std::string& file, std::string* error) {
    return Load(file, error);
}

std::shared_ptr<UiTexture> UiTexture::External(unsigned glTexture, int width, int height) {
    auto texture = std::make_shared<UiTexture>(0, 0);
    texture->SetExternalTexture(glTexture, width, height);
    return texture;
}

void UiTexture::Resize(int width, int height) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0);
    Touch();
}

void UiTexture::SetExternalTexture(unsigned glTexture, int width, int height) {
    m_external = glTexture;
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    // From here the size describes the GL texture, so pixels() is empty despite it.
    m_pixels.clear();
    Touch();
}

}  // namespace vx
