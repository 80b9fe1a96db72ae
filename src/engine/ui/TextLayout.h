#pragma once
// Lays a text out in a rectangle: line breaks at "\n", word wrap at blanks within the width (a
// word wider than the whole line is broken between letters), lines that do not fit the height
// left out (or kept, with vertical overflow), and each line aligned left, centre or right and the
// block top, middle or bottom. With best fit, a text that would lose a line, break a word between
// letters or (not wrapping) run past the width is laid out at the largest whole font size, down
// to the minimum, at which it fits whole. Positions are in the rectangle's space: origin at its bottom-left
// corner, +y up, canvas units.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MathUtil.h"

namespace vx {

class Font;

/// Where a text sits in its rectangle. The values are those stored in scene files.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextSettings {
    float fontSize = 14.0f;
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    /// Shrink the font (not below `minFontSize`) until the text fits its rectangle whole.
    bool bestFit = false;
    float minFontSize = 10.0f;
};

struct TextLayout {
    struct Glyph {
        uint32_t codepoint = 0;
        /// Pen position on the baseline.
        Vec2 pen{0.0f};
        float advance = 0;
    };
    struct Line {
        size_t firstGlyph = 0;
        size_t glyphCount = 0;
        /// Left edge and width of the line's ink run (trailing blanks not counted).
        float x = 0;
        float width = 0;
        float baseline = 0;
    };
    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    float lineHeight = 0;
    /// The font size the text was laid out at (below the asked size after a best fit shrank it).
    float fontSize = 0;
    /// Every line is shown, no word is broken between letters and no line runs past the width.
    bool fits = true;
    /// The size the whole text wants: the widest line and all the lines' height.
    float preferredWidth = 0;
    float preferredHeight = 0;

    /// The text of line `i` as laid out (blanks at a wrap dropped).
    std::string LineText(size_t i) const;
};

/// Splits UTF-8 text into code points (malformed bytes read as U+FFFD).
std::vector<uint32_t> DecodeUtf8(std::string_view text);

/// Lays out `text` in a rectangle of `size` with `font` (null: nothing is laid out).
TextLayout LayoutText(const Font* font, std::string_view text, const TextSettings& settings, Vec2 size);

}  // namespace vx
