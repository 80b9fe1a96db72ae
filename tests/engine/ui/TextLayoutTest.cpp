// Line breaking and alignment of texts in the DejaVu font.

#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

// Lays out short texts at size 40 and checks line breaks, positions, fitting and the glyph atlas.
// Expected widths and heights are worked out from the font's own measurements, so a case sits just
// above or just below a limit by a small margin. Tests change the shared settings as they go, and
// each later layout uses what was set before it. The atlas test works on the bold face directly
// and depends on frames being begun in between.
class TextLayoutTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the font without
    // checking it for null.
    void SetUp() override {
        font = Font::Find("DejaVuSans");
        ASSERT_TRUE(font) << "the DejaVu fonts (fonts-dejavu-core) are needed";
    }
    // Measures one unwrapped line at the full font size, whatever the test has set: the overrides
    // go into a copy, so the fixture's settings stay as they were.
    float Width(const std::string& text) const {
        TextSettings s = settings;
        s.horizontalOverflow = HorizontalWrapMode::Overflow;
        s.bestFit = false;
        return LayoutText(font.get(), text, s, {0, 0}).preferredWidth;
    }
    std::vector<std::string> Lines(const std::string& text, Vec2 size) const {
        const TextLayout layout = LayoutText(font.get(), text, settings, size);
        std::vector<std::string> out;
        for (size_t i = 0; i < layout.lines.size(); ++i)
            out.push_back(layout.LineText(i));
        return out;
    }

    std::shared_ptr<Font> font;
    TextSettings settings{.fontSize = 40.0f};
};

TEST_F(TextLayoutTest, WrapsAtBlanksBreaksLongWordsAndKeepsLineBreaks) {
    using Lines_ = std::vector<std::string>;
    // One unit more than "alpha beta" keeps the pair together and moves "gamma" down; one unit
    // less parts the pair too, giving three lines.
    const float twoWords = Width("alpha beta");
    EXPECT_EQ(Lines("alpha beta gamma", {twoWords + 1, 1000}), (Lines_{"alpha beta", "gamma"}));
    EXPECT_EQ(Lines("alpha beta gamma", {twoWords - 1, 1000}), (Lines_{"alpha", "beta", "gamma"}));
    // A word without blanks is cut where the width ends: ten letters with room for four give 4, 4
    // and 2.
    EXPECT_EQ(Lines("abcdefghij", {Width("abcd") + 0.5f, 1000}), (Lines_{"abcd", "efgh", "ij"}));
    // The blank before a line break is dropped, the one after it is kept.
    EXPECT_EQ(Lines("LEVEL 7 \n COMPLETED", {1000, 1000}), (Lines_{"LEVEL 7", " COMPLETED"}));
    EXPECT_EQ(Lines("one\n\ntwo", {1000, 1000}), (Lines_{"one", "", "two"}));
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(Lines("alpha beta gamma", {10, 1000}), (Lines_{"alpha beta gamma"}));
}

TEST_F(TextLayoutTest, AlignsEachLineAndTheBlockInTheRectangle) {
    const Vec2 rect(500, 300);
    const float w = Width("Hi");
    const float ascent = font->Ascent(40), height = ascent - font->Descent(40);
    // Column is anchor % 3 and row is anchor / 3: anchor 5 gives column 2 (right) and row 1
    // (middle).
    const float xs[3] = {0, (rect.x - w) / 2, rect.x - w};
    // Heights grow upwards from the rectangle's bottom. The block's top lies at rect.y, (rect.y +
    // height) / 2 or height, and the baseline is one ascent below it.
    const float baselines[3] = {rect.y - ascent, (rect.y + height) / 2 - ascent, height - ascent};
    for (int anchor = 0; anchor < 9; ++anchor) {
        SCOPED_TRACE(anchor);
        settings.alignment = static_cast<TextAnchor>(anchor);
        // A trailing blank does not move a centred or right-aligned line.
        const TextLayout layout = LayoutText(font.get(), "Hi ", settings, rect);
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_NEAR(layout.lines[0].x, xs[anchor % 3], 0.01f);
        EXPECT_NEAR(layout.lines[0].baseline, baselines[anchor / 3], 0.01f);
        EXPECT_NEAR(layout.glyphs[0].pen.x, xs[anchor % 3], 0.01f);
    }
    // Lines step down by the line height times the spacing.
    settings.lineSpacing = 1.5f;
    const TextLayout two = LayoutText(font.get(), "a\nb", settings, rect);
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_NEAR(two.lines[0].baseline - two.lines[1].baseline, font->LineHeight(40) * 1.5f, 0.01f);
}

TEST_F(TextLayoutTest, LinesThatDoNotFitTheHeightAreLeftOutUnlessOverflowing) {
    const float lineHeight = font->LineHeight(40);
    const float firstLine = font->Ascent(40) - font->Descent(40);
    const Vec2 rect(1000, firstLine + lineHeight + 1);  // room for two lines
    EXPECT_EQ(Lines("a\nb\nc", rect).size(), 2u);
    // Even the first line is dropped when the rectangle is one unit too low for it.
    EXPECT_EQ(Lines("a", {1000, firstLine - 1}).size(), 0u);
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(Lines("a\nb\nc", rect).size(), 3u);
    // The first line counts from ascent to descent and each further one adds a line height, so
    // three lines need firstLine + 2 * lineHeight.
    EXPECT_NEAR(LayoutText(font.get(), "a\nb\nc", settings, rect).preferredHeight, firstLine + 2 * lineHeight,
                0.01f);
}

TEST_F(TextLayoutTest, Utf8AndGlyphs) {
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC"), (std::vector<uint32_t>{'a', 0xE9, 0x20AC}));
    // A lead byte whose continuation byte is missing decodes to the replacement character U+FFFD.
    EXPECT_EQ(DecodeUtf8("\xC3"), (std::vector<uint32_t>{0xFFFD}));
    const Font::Glyph* glyph = font->GetGlyph('A', 48);
    ASSERT_TRUE(glyph);
    EXPECT_GT(glyph->width, 10);
    EXPECT_GT(glyph->height, 10);
    EXPECT_EQ(font->GetGlyph('A', 48), glyph);  // rasterised once
    EXPECT_TRUE(Font::Find("DejaVuSans", true));
    test_support::ExpectErrorLog("UI: cannot find the font 'NoSuchFontAnywhere.ttf'");
    EXPECT_FALSE(Font::Find("NoSuchFontAnywhere"));
}

TEST_F(TextLayoutTest, AFullGlyphAtlasGrowsToTheLargestSizeThenStartsOver) {
    std::shared_ptr<Font> bold = Font::Find("DejaVuSans", true);
    ASSERT_TRUE(bold);
    bold->BeginFrame();
    // Big letters at ever new sizes fill the atlas within the frame.
    auto fill = [&] {
        // Each size and letter pair is a new glyph, up to 363 * 26 = 9438 of them; a null glyph is
        // the sign that the atlas is full.
        for (int size = 150; size <= 512; ++size)
            for (uint32_t c = 'A'; c <= 'Z'; ++c)
                if (!bold->GetGlyph(c, size)) return true;
        return false;
    };
    const int first = bold->atlas()->width();
    ASSERT_TRUE(fill());
    // The full atlas is dealt with when the next frame begins, so the width is compared only after
    // this call.
    bold->BeginFrame();
    EXPECT_EQ(bold->atlas()->width(), std::min(2 * first, Font::c_largestAtlasSize));
    const Font::Glyph* glyph = bold->GetGlyph('W', 300);
    ASSERT_TRUE(glyph) << "the glyphs are drawn again into the larger atlas";
    EXPECT_LE(glyph->atlasX + glyph->width, bold->atlas()->width());
    while (bold->atlas()->width() < Font::c_largestAtlasSize) {
        ASSERT_TRUE(fill());
        bold->BeginFrame();
    }
    ASSERT_TRUE(fill());
    bold->BeginFrame();
    // At the limit the width stays, yet a glyph is available again although the last frame ran out
    // of room.
    EXPECT_EQ(bold->atlas()->width(), Font::c_largestAtlasSize) << "no larger than the largest";
    EXPECT_TRUE(bold->GetGlyph('W', 300));
}

TEST_F(TextLayoutTest, BestFitShrinksATextUntilItFitsWhole) {
    settings.bestFit = true;
    settings.minFontSize = 10;
    const float firstLine = font->Ascent(40) - font->Descent(40);
    struct Case {
        const char* text;
        Vec2 size;
        bool shrinks;
    };
    const float soundOff = Width("SOUND OFF");
    const Case cases[] = {
        {"SOUND OFF", {soundOff + 1, firstLine + 1}, false},    // fits as it is
        {"SOUND OFF", {soundOff * 0.8f, firstLine + 1}, true},  // would lose its second line
        {"abcdefghij", {Width("abcdef"), 1000}, true},          // would break a word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextLayout layout = LayoutText(font.get(), c.text, settings, c.size);
        EXPECT_TRUE(layout.fits);
        EXPECT_EQ(layout.fontSize < 40.0f, c.shrinks);
        std::string shown;
        // Lines are joined with a blank, so a wrap between words still matches the text, while a
        // broken word gains a blank and fails.
        for (size_t i = 0; i < layout.lines.size(); ++i)
            shown += (i ? " " : "") + layout.LineText(i);
        EXPECT_EQ(shown, c.text);
        // The largest size that fits: one size up does not.
        if (c.shrinks) {
            // Best fit is switched off here, or the larger size would simply be shrunk again.
            TextSettings bigger = settings;
            bigger.bestFit = false;
            bigger.fontSize = layout.fontSize + 1;
            EXPECT_FALSE(LayoutText(font.get(), c.text, bigger, c.size).fits);
        }
    }
    // Not wrapping, a line too wide shrinks as well; too long even at the minimum stays at it.
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    // Half the width needs about half the size, near 20; the bound of 21 leaves room for rounding.
    EXPECT_LT(LayoutText(font.get(), "FREE +10", settings, {Width("FREE +10") / 2, 1000}).fontSize, 21.0f);
    const TextLayout tiny = LayoutText(font.get(), "FREE +10", settings, {5, 1000});
    EXPECT_EQ(tiny.fontSize, 10.0f);
    EXPECT_FALSE(tiny.fits);
}

}  // namespace
}  // namespace vx
