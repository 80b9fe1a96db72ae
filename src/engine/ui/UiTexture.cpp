#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <atomic>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vx {
namespace {
std::atomic<uint64_t> s_nextId{1};
}

UiTexture::UiTexture(int width, int height)
    : m_width(std::max(0, width)),
      m_height(std::max(0, height)),
      m_id(s_nextId++),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0) {
}

std::shared_ptr<UiTexture> UiTexture::Load(const std::string& file, std::string* error) {
    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load(1);
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = std::string("cannot read the picture: ") + stbi_failure_reason();
        return nullptr;
    }
    auto texture = std::make_shared<UiTexture>(w, h);
    std::copy(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4, texture->m_pixels.begin());
    stbi_image_free(data);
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
    m_pixels.clear();
    Touch();
}

}  // namespace vx
