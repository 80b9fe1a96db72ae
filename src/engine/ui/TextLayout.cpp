/*
 * Turns UTF-8 text into placed glyphs and lines. LayoutAtSize decodes the text, cuts it at line
 * breaks, has WrapParagraph build unplaced lines through LineBuilder, then drops lines that are
 * too tall and aligns the rest. LayoutText runs that once at the asked size and, if best fit is on
 * and the result does not fit, bisects over smaller whole sizes. Width and height comparisons
 * allow 1e-3 of slack so that rounding does not force a wrap or cut a line.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"

namespace vx {
namespace {

// The reverse of DecodeUtf8 for one code point: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Only space and tab allow a wrap; a no-break space counts as part of its word.
bool IsBlank(uint32_t cp) {
    return cp == ' ' || cp == '\t';
}

// One line before placement: code points with their x advance from the line start.
struct RawLine {
    std::vector<uint32_t> cps;
    std::vector<float> xs;
    float width = 0;  // without trailing blanks
};

class LineBuilder {
public:
    LineBuilder(const Font& font, float size) : m_font(font), m_size(size) {}

    // `before` is the code point left of the range, for kerning; 0 means the range starts a line
    // and gets none.
    float Measure(const std::vector<uint32_t>& cps, size_t from, size_t to, uint32_t before) const {
        float w = 0;
        uint32_t prev = before;
        for (size_t i = from; i < to; ++i) {
            if (prev) w += m_font.Kerning(prev, cps[i], m_size);
            w += m_font.Advance(cps[i], m_size);
            prev = cps[i];
        }
        return w;
    }

    // Appends cps[from, to) to `line`.
    void Append(RawLine& line, const std::vector<uint32_t>& cps, size_t from, size_t to) const {
        // `xs` holds where each glyph starts, so the pen resumes one advance past the last: with
        // advances of 10 and xs {0, 10}, at 20.
        float x = line.xs.empty() ? 0.0f : line.xs.back() + m_font.Advance(line.cps.back(), m_size);
        for (size_t i = from; i < to; ++i) {
            if (!line.cps.empty()) x += m_font.Kerning(line.cps.back(), cps[i], m_size);
            line.cps.push_back(cps[i]);
            line.xs.push_back(x);
            x += m_font.Advance(cps[i], m_size);
        }
        // Width up to the last non-blank.
        line.width = 0;
        // Scans the whole line from its end, since the new range may be all blanks; a line without
        // ink keeps width 0.
        for (size_t i = line.cps.size(); i-- > 0;) {
            if (!IsBlank(line.cps[i])) {
                line.width = line.xs[i] + m_font.Advance(line.cps[i], m_size);
                break;
            }
        }
    }

private:
    const Font& m_font;
    float m_size;
};

// Breaks one paragraph (no "\n" inside) into lines no wider than `maxWidth`.
void WrapParagraph(const LineBuilder& b, const std::vector<uint32_t>& cps, float maxWidth, bool wrap,
                   std::vector<RawLine>& out, bool& brokeWord) {
    RawLine line;
    if (!wrap) {
        b.Append(line, cps, 0, cps.size());
        out.push_back(std::move(line));
        return;
    }
    // Each pass takes a word and its blanks. The word is empty only when the paragraph opens with
    // blanks, and then the blanks still move `i` forward.
    size_t i = 0;
    while (i < cps.size()) {
        // The next word and the blanks after it.
        size_t wordEnd = i;
        while (wordEnd < cps.size() && !IsBlank(cps[wordEnd]))
            ++wordEnd;
        size_t blankEnd = wordEnd;
        while (blankEnd < cps.size() && IsBlank(cps[blankEnd]))
            ++blankEnd;

        const uint32_t before = line.cps.empty() ? 0 : line.cps.back();
        // The pen position after the last glyph, trailing blanks included, unlike `line.width`:
        // the next word has to start after them.
        const float lineEnd =
            line.xs.empty() ? 0.0f
                            : line.xs.back() + b.Measure(line.cps, line.cps.size() - 1, line.cps.size(), 0);
        const float wordWidth = b.Measure(cps, i, wordEnd, before);
        // A line holding only the paragraph's leading blanks is not pushed out, which would put an
        // empty line above the first word.
        const bool hasInk = line.width > 0 || std::any_of(line.cps.begin(), line.cps.end(),
                                                          [](uint32_t c) { return !IsBlank(c); });
        // With advances of 10, no kerning and a width of 100, "hello " ends at 60 and "world"
        // needs 50 more: 110 is too wide, so "world" wraps.
        if (hasInk && lineEnd + wordWidth > maxWidth + 1e-3f) {
            out.push_back(std::move(line));
            line = RawLine{};
            // Blanks that caused the wrap stay on the line before; the word starts the new one.
        }
        // Measured again without `before`, because a word that starts a line has nothing to kern
        // against.
        if (line.cps.empty() && b.Measure(cps, i, wordEnd, 0) > maxWidth + 1e-3f) {
            // A word wider than a whole line: break it between letters (at least one per line).
            brokeWord = true;
            size_t start = i;
            while (start < wordEnd) {
                size_t end = start + 1;
                // `end` starts one past `start`, so the loop advances even at zero width. 25
                // letters of 10 units in a width of 100 give pieces of 10, 10 and 5.
                while (end < wordEnd && b.Measure(cps, start, end + 1, 0) <= maxWidth + 1e-3f)
                    ++end;
                RawLine piece;
                b.Append(piece, cps, start, end);
                if (end < wordEnd) {
                    out.push_back(std::move(piece));
                } else {
                    // The last piece stays open so that the following words can join it.
                    line = std::move(piece);
                }
                start = end;
            }
            b.Append(line, cps, wordEnd, blankEnd);
        } else {
            b.Append(line, cps, i, blankEnd);
        }
        i = blankEnd;
    }
    // Also runs for an empty paragraph, so consecutive line breaks keep their blank lines.
    out.push_back(std::move(line));
}

}  // namespace

std::vector<uint32_t> DecodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The number of continuation bytes the lead byte announces; 4 marks a byte that cannot
        // start a sequence.
        const size_t extra = c < 0x80           ? 0
                             : (c >> 5) == 0x6  ? 1
                             : (c >> 4) == 0xE  ? 2
                             : (c >> 3) == 0x1E ? 3
                                                : 4;
        bool ok = extra < 4 && i + extra < text.size();
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        for (size_t k = 1; ok && k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            ok = (cc >> 6) == 0x2;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Skips one byte only, so a good character after a broken lead survives: E2 41 reads as
        // U+FFFD and "A".
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::string TextLayout::LineText(size_t i) const {
    std::string out;
    if (i >= lines.size()) return out;
    for (size_t g = 0; g < lines[i].glyphCount; ++g)
        AppendUtf8(out, glyphs[lines[i].firstGlyph + g].codepoint);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    return out;
}

namespace {

TextLayout LayoutAtSize(const Font* font, std::string_view text, const TextSettings& settings, Vec2 size) {
    TextLayout layout;
    // The negated comparison also catches NaN. The empty layout keeps `fits` true, so LayoutText
    // does not go on to search for a size.
    if (!font || !(settings.fontSize > 0)) return layout;
    const float fontSize = settings.fontSize;
    layout.fontSize = fontSize;
    bool brokeWord = false;
    const LineBuilder builder(*font, fontSize);
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;

    std::vector<RawLine> raw;
    std::vector<uint32_t> paragraph;
    const auto cps = DecodeUtf8(text);
    // Runs one step past the end to flush the last paragraph; an empty text therefore still gives
    // one empty line.
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i] == '\n') {
            // Treats "\r\n" as a single break.
            if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
            WrapParagraph(builder, paragraph, size.x, wrap, raw, brokeWord);
            paragraph.clear();
        } else {
            paragraph.push_back(cps[i]);
        }
    }

    // Line spacing scales the step between baselines, not the height of the first line.
    layout.lineHeight = font->LineHeight(fontSize) * settings.lineSpacing;
    const float ascent = font->Ascent(fontSize);
    const float firstLineHeight = ascent - font->Descent(fontSize);
    // The block: the first line's own height, then one line height for each further line.
    auto blockHeight = [&](size_t n) {
        return n == 0 ? 0.0f : firstLineHeight + layout.lineHeight * static_cast<float>(n - 1);
    };
    // With a first line of 16 and a line height of 20, three lines need 56 and two need 36; a
    // height of 50 shows two. None are shown if even the first is too tall.
    size_t shown = raw.size();
    if (settings.verticalOverflow == VerticalWrapMode::Truncate)
        while (shown > 0 && blockHeight(shown) > size.y + 1e-3f)
            --shown;

    for (const auto& line : raw)
        layout.preferredWidth = std::max(layout.preferredWidth, line.width);
    // Counts the lines cut above too, so the preferred size does not depend on the rectangle's
    // height.
    layout.preferredHeight = blockHeight(raw.size());
    layout.fits = shown == raw.size() && !brokeWord && (wrap || layout.preferredWidth <= size.x + 1e-3f);

    // Anchors run row by row: 5 (MiddleRight) gives column 2 and row 1. The extra modulo and the
    // clamp keep numbers outside the enum in range.
    const int anchor = static_cast<int>(settings.alignment);
    const int column = ((anchor % 3) + 3) % 3;     // 0 left, 1 centre, 2 right
    const int row = std::clamp(anchor / 3, 0, 2);  // 0 upper, 1 middle, 2 lower
    const float height = blockHeight(shown);
    // The block's top edge, with y pointing up. In a height of 100, a block of 40 starts at 100,
    // 70 or 40 for upper, middle and lower.
    float top = size.y;
    if (row == 1) top = (size.y + height) * 0.5f;
    if (row == 2) top = height;

    for (size_t l = 0; l < shown; ++l) {
        const RawLine& line = raw[l];
        TextLayout::Line out;
        out.firstGlyph = layout.glyphs.size();
        out.glyphCount = line.cps.size();
        out.width = line.width;
        // Aligns by ink, so trailing blanks do not shift a centred or right-aligned line, though
        // their glyphs are still emitted.
        out.x = column == 0 ? 0.0f : column == 1 ? (size.x - line.width) * 0.5f : size.x - line.width;
        out.baseline = top - ascent - layout.lineHeight * static_cast<float>(l);
        for (size_t g = 0; g < line.cps.size(); ++g)
            layout.glyphs.push_back(
                {line.cps[g], {out.x + line.xs[g], out.baseline}, font->Advance(line.cps[g], fontSize)});
        layout.lines.push_back(out);
    }
    return layout;
}

}  // namespace

TextLayout LayoutText(const Font* font, std::string_view text, const TextSettings& settings, Vec2 size) {
    TextLayout layout = LayoutAtSize(font, text, settings, size);
    if (!settings.bestFit || layout.fits || !font) return layout;
    // The largest whole size from the minimum up to the asked one at which the text fits.
    TextSettings trial = settings;
    // Taking the smaller of the two sizes keeps a minimum above the asked size from enlarging the
    // text.
    int lo = std::max(1, static_cast<int>(std::ceil(std::min(settings.minFontSize, settings.fontSize))));
    // The asked size has already failed, so the search ends below it: 14 gives 13, and 14.5 gives
    // 14.
    int hi = static_cast<int>(std::ceil(settings.fontSize)) - 1;
    trial.fontSize = static_cast<float>(lo);
    TextLayout best = LayoutAtSize(font, text, trial, size);
    if (!best.fits) return best;  // too long even at the minimum: shown at the minimum, cut
    // `best` is the layout at `lo` throughout. From 10 to 13 it tries 12, then 13 if 12 fits.
    // Rounding `mid` up matters: with 12 and 13 left, rounding down would retry 12 forever.
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        trial.fontSize = static_cast<float>(mid);
        TextLayout candidate = LayoutAtSize(font, text, trial, size);
        if (candidate.fits) {
            lo = mid;
            best = std::move(candidate);
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

}  // namespace vx
