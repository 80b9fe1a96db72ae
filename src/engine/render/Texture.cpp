#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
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

Texture::Texture(int width, int height)
    : m_width(std::max(1, width)),
      m_height(std::max(1, height)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 255) {
}

std::shared_ptr<Texture> Texture::Load(const std::string& file, std::string* error) {
    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load_thread(1);  // rows bottom to top
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = std::string("cannot read the picture: ") + stbi_failure_reason();
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(w, h);
    std::memcpy(texture->m_pixels.data(), data, texture->m_pixels.size());
    stbi_image_free(data);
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

}  // namespace vx
