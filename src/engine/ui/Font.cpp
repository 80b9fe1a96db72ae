/*
 * Loads TrueType fonts by name, answers metric questions from their tables and rasterises glyphs
 * on demand into an atlas. Find fills a process-wide table of fonts, and BeginFrameAll walks that
 * table. Within a frame GetGlyph only adds to an atlas; when one runs full, new glyphs come back
 * null until BeginFrame empties it. BeginFrame therefore has to run before text is built, never
 * between fetching a glyph and using it.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/ThirdPartyWarnings.h"

VX_THIRD_PARTY_BEGIN
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
VX_THIRD_PARTY_END

namespace vx {

namespace {
std::map<std::string, std::shared_ptr<Font>>& LoadedFonts() {
    static std::map<std::string, std::shared_ptr<Font>> s_fonts;
    return s_fonts;
}
}  // namespace

// `info` keeps pointers into `data`, so the bytes must stay in place, unchanged, for as long as
// the font is used.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    float emScale = 1;  // font units to one unit of font size
};

Font::~Font() = default;

std::vector<std::filesystem::path> Font::SearchPath() {
    std::vector<std::filesystem::path> dirs;
    const auto& content = SceneLoader::ContentRoot();
    if (!content.empty()) dirs.push_back(content / "fonts");
    if (const char* env = std::getenv("VX_FONT_PATH")) {
        std::string list = env;
        size_t start = 0;
        // Runs once more when start equals the size, which ends the loop after a trailing ':'.
        // Empty entries are skipped: "a::b" gives a and b.
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) dirs.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                            "/usr/share/fonts/TTF", "/usr/share/fonts/truetype", "/usr/local/share/fonts"})
        dirs.emplace_back(dir);
    return dirs;
}

std::shared_ptr<Font> Font::LoadFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + file.string();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (impl->data.empty() || offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
        if (error) *error = file.string() + " is not a TrueType font";
        return nullptr;
    }
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    impl->emScale = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<Font> font(new Font());
    // Only the pointer moves; the Impl stays at its address and `info` remains valid.
    font->m_impl = std::move(impl);
    font->m_name = file.stem().string();
    font->m_atlas = std::make_shared<UiTexture>(c_firstAtlasSize, c_firstAtlasSize);
    font->m_atlas->SetLabel("glyph atlas of " + font->m_name);
    return font;
}

std::shared_ptr<Font> Font::Find(const std::string& name, bool bold) {
    auto& s_fonts = LoadedFonts();
    static std::set<std::string> s_reported;
    std::vector<std::string> candidates;
    // The bold file comes first in the list and the plain name stays as a fallback. A name that
    // already contains "-Bold" is not extended again.
    if (bold && name.find("-Bold") == std::string::npos) candidates.push_back(name + "-Bold");
    candidates.push_back(name);
    for (const auto& candidate : candidates) {
        if (auto it = s_fonts.find(candidate); it != s_fonts.end()) return it->second;
    }
    const auto dirs = SearchPath();
    for (const auto& candidate : candidates) {
        for (const auto& dir : dirs) {
            std::error_code ec;
            const auto file = dir / (candidate + ".ttf");
            // The error_code overload reports a missing or unreadable folder as false instead of
            // throwing.
            if (!std::filesystem::is_regular_file(file, ec)) continue;
            std::string error;
            if (auto font = LoadFile(file, &error)) {
                s_fonts[candidate] = font;
                return font;
            }
            Debug::LogError("UI: " + error);
        }
    }
    // Only the message is limited to once per name. The miss itself is not remembered, so a later
    // call searches the folders again.
    if (s_reported.insert(name).second) {
        std::string where;
        for (const auto& dir : dirs)
            where += (where.empty() ? "" : ", ") + dir.string();
        Debug::LogError("UI: cannot find the font '" + name + ".ttf' (looked in " + where +
                        "); install fonts-dejavu-core or put the file in the content's fonts folder");
    }
    return nullptr;
}

int Font::GlyphIndex(uint32_t codepoint) const {
    auto it = m_glyphIndex.find(codepoint);
    if (it != m_glyphIndex.end()) return it->second;
    // Gives 0, the font's missing-glyph shape, for a character the font lacks; that answer is
    // cached as well.
    const int index = stbtt_FindGlyphIndex(&m_impl->info, static_cast<int>(codepoint));
    m_glyphIndex[codepoint] = index;
    return index;
}

float Font::Ascent(float fontSize) const {
    return static_cast<float>(m_impl->ascent) * m_impl->emScale * fontSize;
}
float Font::Descent(float fontSize) const {
    return static_cast<float>(m_impl->descent) * m_impl->emScale * fontSize;
}
float Font::LineHeight(float fontSize) const {
    // Descent is negative, so subtracting it adds its depth. With ascent 1900, descent -500, gap
    // 100 and 2000 units to the em, size 20 gives 2500 / 2000 * 20 = 25.
    return static_cast<float>(m_impl->ascent - m_impl->descent + m_impl->lineGap) * m_impl->emScale *
           fontSize;
}

float Font::Advance(uint32_t codepoint, float fontSize) const {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&m_impl->info, GlyphIndex(codepoint), &advance, &bearing);
    return static_cast<float>(advance) * m_impl->emScale * fontSize;
}

float Font::Kerning(uint32_t left, uint32_t right, float fontSize) const {
    const int kern = stbtt_GetGlyphKernAdvance(&m_impl->info, GlyphIndex(left), GlyphIndex(right));
    return static_cast<float>(kern) * m_impl->emScale * fontSize;
}

void Font::BeginFrameAll() {
    for (auto& [name, font] : LoadedFonts())
        font->BeginFrame();
}

// Does nothing unless a glyph failed to fit. Clearing m_glyphs invalidates every pointer GetGlyph
// has handed out, and glyphs still in use are rasterised again when next asked for.
void Font::BeginFrame() {
    if (!m_full) return;
    m_full = false;
    m_glyphs.clear();
    // Packing starts at 1 to keep an empty pixel along the atlas edge.
    m_shelfX = m_shelfY = 1;
    m_shelfHeight = 0;
    const int size = m_atlas->width();
    if (size < c_largestAtlasSize) {
        m_atlas->Resize(std::min(2 * size, c_largestAtlasSize), std::min(2 * size, c_largestAtlasSize));
        return;
    }
    // At the largest size the same pixels are reused, so old coverage must be wiped or it would
    // show in the gaps between new glyphs.
    std::fill(m_atlas->mutablePixels().begin(), m_atlas->mutablePixels().end(), 0);
    m_atlas->Touch();
}

const Font::Glyph* Font::GetGlyph(uint32_t codepoint, int pixelSize) {
    if (pixelSize < 1 || pixelSize > 512) return nullptr;
    const auto key = std::make_pair(codepoint, pixelSize);
    // Looked up before the m_full test, so glyphs already packed keep drawing while the atlas is
    // full.
    if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return &it->second;
    if (m_full) return nullptr;

    const float scale = m_impl->emScale * static_cast<float>(pixelSize);
    const int index = GlyphIndex(codepoint);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&m_impl->info, index, scale, scale, &x0, &y0, &x1, &y1);
    Glyph glyph;
    glyph.width = std::max(0, x1 - x0);
    glyph.height = std::max(0, y1 - y0);
    glyph.left = static_cast<float>(x0);
    // The box has y pointing down from the baseline. y0 = -10 and y1 = 2 give height 12 and bottom
    // -2, two pixels below the baseline.
    glyph.bottom = static_cast<float>(-y1);
    // A glyph without a shape, such as a space, takes no atlas room but is still cached.
    if (glyph.width > 0 && glyph.height > 0) {
        const int size = m_atlas->width();  // square
        // Glyphs fill shelves from left to right, one pixel apart. In an atlas of 512, x 500 and
        // width 12 need 513, so a new shelf starts above the tallest glyph of this one.
        if (m_shelfX + glyph.width + 1 > size) {
            m_shelfX = 1;
            m_shelfY += m_shelfHeight + 1;
            m_shelfHeight = 0;
        }
        // The width test catches a glyph too wide even for an empty shelf. After one failure
        // smaller glyphs are refused too, until the next BeginFrame.
        if (m_shelfY + glyph.height + 1 > size || glyph.width + 2 > size) {
            if (!m_full && size >= c_largestAtlasSize)
                Debug::LogWarning("UI: the glyph atlas of " + m_name + " is full; it starts over next frame");
            m_full = true;
            return nullptr;
        }
        glyph.atlasX = m_shelfX;
        glyph.atlasY = m_shelfY;
        m_shelfX += glyph.width + 1;
        m_shelfHeight = std::max(m_shelfHeight, glyph.height);

        std::vector<unsigned char> coverage(static_cast<size_t>(glyph.width) *
                                            static_cast<size_t>(glyph.height));
        stbtt_MakeGlyphBitmap(&m_impl->info, coverage.data(), glyph.width, glyph.height, glyph.width, scale,
                              scale, index);
        // The atlas rows go bottom to top; the bitmap's top to bottom.
        auto& pixels = m_atlas->mutablePixels();
        for (int row = 0; row < glyph.height; ++row) {
            // For height 3 at atlasY 10, bitmap row 0 goes to atlas row 12 and row 2 to row 10.
            const int atlasRow = glyph.atlasY + (glyph.height - 1 - row);
            for (int col = 0; col < glyph.width; ++col) {
                const size_t at = (static_cast<size_t>(atlasRow) * static_cast<size_t>(size) +
                                   static_cast<size_t>(glyph.atlasX + col)) *
                                  4;
                // White with the coverage in alpha lets the vertex colour set the colour of the
                // text.
                pixels[at] = pixels[at + 1] = pixels[at + 2] = 255;
                pixels[at + 3] = coverage[static_cast<size_t>(row) * static_cast<size_t>(glyph.width) +
                                          static_cast<size_t>(col)];
            }
        }
        m_atlas->Touch();
    }
    // Map nodes do not move on insertion, so the pointer holds until BeginFrame clears the map.
    return &(m_glyphs[key] = glyph);
}

}  // namespace vx
