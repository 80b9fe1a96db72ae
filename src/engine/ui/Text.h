#pragma once
// A text label: its content drawn in a font (DejaVu Sans by default, or its bold style), at
// `fontSize` canvas units, aligned in the widget's rectangle and wrapped at its width (see
// TextLayout). "\n" in the content breaks the line. A label that does not fit its rectangle is
// drawn smaller until it does (`bestFit`, on by default, down to `minFontSize`), so that it never
// loses a line or a word.
//
// In scene files `alignment` takes the anchor's name ("MiddleCenter") or its number.

#include <memory>
#include <string>

#include "engine/Registry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace vx {

class Font;

/// Scene files give an anchor by name or number.
template <>
struct FieldCodec<TextAnchor> {
    static void Read(TextAnchor& out, const Json& v, LoadContext&);
};

enum class FontStyle { Normal = 0, Bold = 1 };

class Text : public Graphic {
public:
    Text() { m_color = {50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f}; }

    const std::string& text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    int fontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size; }
    TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor anchor) { m_alignment = anchor; }

    /// The font in use, or null if it cannot be found (logged once).
    std::shared_ptr<Font> font() const;
    TextSettings Settings() const;
    /// The size the text wants at its current width (unwrapped width; height of all lines).
    float preferredWidth() const;
    float preferredHeight() const;

    void Populate(UiDrawList& list, const UiFrame& frame, float groupAlpha) override;

    std::string m_text;
    std::string m_font = "DejaVuSans";
    FontStyle m_fontStyle = FontStyle::Normal;
    int m_fontSize = 14;
    float m_lineSpacing = 1.0f;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode m_horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Truncate;
    bool m_bestFit = true;
    int m_minFontSize = 10;
};

}  // namespace vx
