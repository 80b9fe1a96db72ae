/*
 * Turns a string into one quad per visible glyph. Settings gathers the scene fields for
 * LayoutText, which Populate uses for drawing and the preferred sizes use for measuring, so both
 * follow the same layout rules. Populate then fetches each glyph at its on-screen pixel size and
 * converts its measures back to canvas units.
 */
#include "engine/ui/Text.h"

#include <array>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace vx {

namespace {
// The order is part of the format: the index of a name is cast straight to TextAnchor, so it must
// match the numbers 0 to 8.
constexpr std::array<const char*, 9> c_anchorNames = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                      "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                      "LowerLeft",  "LowerCenter",  "LowerRight"};
}  // namespace

// Takes a number or a name, so 4 and "MiddleCenter" mean the same. Names must match exactly,
// including case, and `out` stays unchanged when this throws.
void FieldCodec<TextAnchor>::Read(TextAnchor& out, const Json& v, LoadContext&) {
    if (v.is_number_integer()) {
        const int n = v.get<int>();
        if (n < 0 || n > 8) throw FieldError("expected an anchor from 0 to 8");
        out = static_cast<TextAnchor>(n);
        return;
    }
    if (v.is_string()) {
        for (size_t i = 0; i < c_anchorNames.size(); ++i) {
            if (v.get<std::string>() == c_anchorNames[i]) {
                out = static_cast<TextAnchor>(i);
                return;
            }
        }
    }
    throw FieldError("expected an anchor: UpperLeft, UpperCenter, ..., LowerRight (or 0 to 8)");
}

namespace {

const bool s_registered = Registry::Type<Text>("Text")
                              .Base<Graphic>()
                              .Field("text", &Text::m_text)
                              .Field("font", &Text::m_font)
                              .Field("fontStyle", &Text::m_fontStyle)
                              .Field("fontSize", &Text::m_fontSize)
                              .Field("lineSpacing", &Text::m_lineSpacing)
                              .Field("alignment", &Text::m_alignment)
                              .Field("horizontalOverflow", &Text::m_horizontalOverflow)
                              .Field("verticalOverflow", &Text::m_verticalOverflow)
                              .Field("bestFit", &Text::m_bestFit)
                              .Field("minFontSize", &Text::m_minFontSize)
                              .Done();

}  // namespace

std::shared_ptr<Font> Text::font() const {
    // Only Bold is told apart; any other style asks for the font that is not bold.
    return Font::Find(m_font, m_fontStyle == FontStyle::Bold);
}

TextSettings Text::Settings() const {
    TextSettings s;
    s.fontSize = static_cast<float>(m_fontSize);
    s.lineSpacing = m_lineSpacing;
    s.alignment = m_alignment;
    s.horizontalOverflow = m_horizontalOverflow;
    s.verticalOverflow = m_verticalOverflow;
    s.bestFit = m_bestFit;
    s.minFontSize = static_cast<float>(m_minFontSize);
    return s;
}

float Text::preferredWidth() const {
    TextSettings s = Settings();
    // The box passed below has no size, so the text must be free to run past it in both
    // directions.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.bestFit = false;  // the size it wants, not the size it would shrink to
    auto f = font();
    return LayoutText(f.get(), m_text, s, Vec2(0.0f)).preferredWidth;
}

float Text::preferredHeight() const {
    UiFrame frame;
    // Height depends on where lines wrap, so the current width is used and the horizontal mode is
    // kept. Outside an active canvas the width is 0.
    const float width = RectTransform::FrameOf(gameObject(), frame) ? frame.size().x : 0.0f;
    TextSettings s = Settings();
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.bestFit = false;  // the size it wants, not the size it would shrink to
    auto f = font();
    return LayoutText(f.get(), m_text, s, Vec2(width, 0.0f)).preferredHeight;
}

void Text::Populate(UiDrawList& list, const UiFrame& frame, float groupAlpha) {
    auto f = font();
    if (!f || m_text.empty() || m_fontSize <= 0) return;
    const TextLayout layout = LayoutText(f.get(), m_text, Settings(), frame.size());
    const float fontSize = layout.fontSize;
    // Checks the size the layout chose, which best fit may have changed from `m_fontSize`. Written
    // this way round, the test also stops NaN.
    if (!(fontSize > 0)) return;
    // Glyphs are drawn at the size they have on screen, so that they stay sharp.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * frame.scaleFactor)));
    // Undoes the rounding to whole pixels. Size 20 at scale 1.33 is 26.6, so glyphs are made at 27
    // pixels, and each pixel counts as 20 / 27 = 0.74 units. The text keeps its laid-out size
    // whatever the screen.
    const float unitsPerPixel = fontSize / static_cast<float>(pixelSize);
    const Vec4 color = FinalColor(groupAlpha);
    for (const auto& g : layout.glyphs) {
        const Font::Glyph* glyph = f->GetGlyph(g.codepoint, pixelSize);
        // Glyphs without a picture need no quad; the pen positions were already set by the layout,
        // so skipping one does not move the others.
        if (!glyph || glyph->width == 0) continue;
        // Read after GetGlyph on each turn, not once before the loop, so the coordinates below go
        // with the atlas as that call left it.
        const float atlas = static_cast<float>(f->atlas()->width());  // square
        // The pen is in canvas units from the frame's lower left corner, but the glyph's offsets
        // are in pixels: an offset of 4 at 0.5 units per pixel moves the quad by 2 units.
        const Vec2 min = frame.min + g.pen + Vec2(glyph->left, glyph->bottom) * unitsPerPixel;
        const Vec2 max =
            min + Vec2(static_cast<float>(glyph->width), static_cast<float>(glyph->height)) * unitsPerPixel;
        // A glyph at x 64 in an atlas 512 wide starts at 64 / 512 = 0.125.
        const Vec2 uvMin = Vec2(static_cast<float>(glyph->atlasX), static_cast<float>(glyph->atlasY)) / atlas;
        const Vec2 uvMax =
            uvMin + Vec2(static_cast<float>(glyph->width), static_cast<float>(glyph->height)) / atlas;
        list.AddQuad(frame, min, max, uvMin, uvMax, color, f->atlas());
    }
}

}  // namespace vx
