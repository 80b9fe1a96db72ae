#pragma once
// A TrueType font (stb_truetype) with the glyphs drawn so far packed into one atlas texture.
//
// Fonts are found by name on a search list: the content's fonts/ folder, the folders in the
// environment variable VX_FONT_PATH (separated by ':'), then the usual system font folders
// (the DejaVu fonts of fonts-dejavu-core). "DejaVuSans" finds DejaVuSans.ttf; the bold style
// asks for "<name>-Bold" first. A font that is nowhere is logged once and reads as null: the
// text using it lays out empty rather than crashing the menus.
//
// Sizes are "font sizes" as the widgets use them: the height of the font's em square in canvas
// units. Glyphs are rasterised at whole pixel sizes. Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UiTexture.h"

namespace vx {

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The font called `name` (file name without ".ttf"), `bold` style if asked and present;
    /// shared for the process. Null (logged once per name) if it is not on the search list.
    static std::shared_ptr<Font> Find(const std::string& name, bool bold = false);
    /// Reads a font file; null with the reason in `error`.
    static std::shared_ptr<Font> LoadFile(const std::filesystem::path& file, std::string* error);
    /// The folders searched, in order.
    static std::vector<std::filesystem::path> SearchPath();

    const std::string& name() const { return m_name; }

    // Metrics for a font size (canvas units).
    float Ascent(float fontSize) const;
    /// Below the baseline, negative.
    float Descent(float fontSize) const;
    /// Baseline to baseline.
    float LineHeight(float fontSize) const;
    float Advance(uint32_t codepoint, float fontSize) const;
    float Kerning(uint32_t left, uint32_t right, float fontSize) const;

    /// A glyph in the atlas at a pixel size. Offsets are from the pen position on the baseline,
    /// in pixels, +y up.
    struct Glyph {
        int atlasX = 0, atlasY = 0, width = 0, height = 0;
        float left = 0, bottom = 0;
    };
    /// Rasterises the glyph if needed. Null while the atlas is full (at the next `BeginFrame` it
    /// starts over, twice the size up to the largest) or for a size out of range.
    const Glyph* GetGlyph(uint32_t codepoint, int pixelSize);
    /// Call before building a frame's text: starts the atlas over if it ran full.
    void BeginFrame();
    /// `BeginFrame` on every font found so far.
    static void BeginFrameAll();
    std::shared_ptr<const UiTexture> atlas() const { return m_atlas; }

    /// An atlas starts this wide and high, which holds the glyphs of a phone-sized window, and
    /// grows to the largest size only for a screen that needs it.
    static constexpr int c_firstAtlasSize = 512;
    static constexpr int c_largestAtlasSize = 1024;

private:
    Font() = default;
    int GlyphIndex(uint32_t codepoint) const;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_name;
    std::shared_ptr<UiTexture> m_atlas;
    std::map<std::pair<uint32_t, int>, Glyph> m_glyphs;
    mutable std::map<uint32_t, int> m_glyphIndex;
    int m_shelfX = 1, m_shelfY = 1, m_shelfHeight = 0;
    bool m_full = false;
};

}  // namespace vx
