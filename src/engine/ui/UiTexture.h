#pragma once
// Pixels that the UI draws: a picture file from content/ui/, a picture generated in code (the
// rounded-rectangle mask, a font's glyph atlas, a video frame), or a texture that the renderer
// owns and fills itself (a render texture), handed over as its GL name.
//
// CPU pixels are 8-bit RGBA, rows bottom to top (as OpenGL reads them). Whoever changes the
// pixels calls `Touch()` so that the GPU copy is refreshed before the next draw. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class UiTexture {
public:
    UiTexture(int width, int height);

    /// Reads a PNG/JPEG/TGA/BMP file (stb_image); null with the reason in `error` on failure.
    static std::shared_ptr<UiTexture> Load(const std::string& file, std::string* error);
    /// The scene-file form of `Load`, for fields holding `std::shared_ptr<const UiTexture>`.
    static std::shared_ptr<const UiTexture> LoadAsset(const std::string& file, std::string* error);
    /// A texture whose pixels live on the GPU only (a render texture): `glTexture` is its name.
    static std::shared_ptr<UiTexture> External(unsigned glTexture, int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    /// Unique for the process; the renderer keys its GPU copies by it.
    uint64_t id() const { return m_id; }
    /// Grows by one with every `Touch`.
    uint64_t revision() const { return m_revision; }
    /// Where the pixels came from (a content path or a description), for messages.
    const std::string& label() const { return m_label; }
    void SetLabel(std::string label) { m_label = std::move(label); }

    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    std::vector<uint8_t>& mutablePixels() { return m_pixels; }
    /// Resizes to `width` x `height` (pixels cleared to transparent) and touches.
    void Resize(int width, int height);
    void Touch() { ++m_revision; }

    /// GL name of a texture the renderer owns, 0 for CPU pixels.
    unsigned externalTexture() const { return m_external; }
    void SetExternalTexture(unsigned glTexture, int width, int height);

    /// Smooth (linear) filtering, the default; pixel art may want nearest.
    bool linearFilter = true;

private:
    int m_width;
    int m_height;
    uint64_t m_id;
    uint64_t m_revision = 1;
    unsigned m_external = 0;
    std::string m_label;
    std::vector<uint8_t> m_pixels;
};

}  // namespace vx
