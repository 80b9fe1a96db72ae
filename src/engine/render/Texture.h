#pragma once
// Textures of the renderer.
//
// `Texture`: 8-bit RGBA pixels in memory (a picture file from the content, or pixels made in
// code, such as a video frame), rows bottom to top as OpenGL reads them. Whoever changes the
// pixels calls `Touch()`; the GL renderer uploads a texture on first use and again after each
// touch.
//
// `RenderTexture`: an offscreen colour target of a fixed size that a camera draws into instead of
// the screen (the shop's skin pictures). Its pixels live on the GPU only; once the GL renderer
// has drawn into it, `glTexture()` names the colour texture so the UI can show it. In runs
// without a GL renderer it stays 0. Code may write the pixels instead of a camera (a video
// player does): `WritePixels` keeps them in memory, and the UI shows them in place of what a
// camera drew, uploading them only where a GL renderer draws.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class Texture {
public:
    Texture(int width, int height);

    /// Reads a PNG, JPEG, TGA or BMP file; null with the reason in `error` on failure.
    static std::shared_ptr<Texture> Load(const std::string& file, std::string* error);
    /// The scene-file form of `Load` (a material's "texture" field).
    static std::shared_ptr<const Texture> LoadAsset(const std::string& file, std::string* error);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    std::vector<uint8_t>& mutablePixels() { return m_pixels; }
    /// Grows by one with every Touch.
    uint64_t revision() const { return m_revision; }
    void Touch() { ++m_revision; }

private:
    int m_width;
    int m_height;
    uint64_t m_revision = 1;
    std::vector<uint8_t> m_pixels;
};

class RenderTexture {
public:
    /// Sizes below 1 pixel are raised to 1.
    RenderTexture(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    /// The GL colour texture once the renderer has made it, else 0.
    unsigned glTexture() const { return m_glTexture; }
    /// Unique for the process; the renderer keys its GPU objects by it.
    uint64_t id() const { return m_id; }

    /// Set by the GL renderer.
    void SetGlTexture(unsigned texture) { m_glTexture = texture; }

    /// Takes `rgba` (width x height x 4 bytes, rows bottom to top) as the texture's picture,
    /// leaving the previous pixels in `rgba`. Pixels of another size are ignored.
    void WritePixels(std::vector<uint8_t>& rgba);
    /// The pixels written by code, or null when none were.
    const std::shared_ptr<const Texture>& writtenPixels() const { return m_writtenView; }

private:
    int m_width;
    int m_height;
    uint64_t m_id;
    unsigned m_glTexture = 0;
    std::shared_ptr<Texture> m_written;
    std::shared_ptr<const Texture> m_writtenView;
};

}  // namespace vx
