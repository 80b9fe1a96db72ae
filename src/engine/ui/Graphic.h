#pragma once
// Base of the widgets that draw something (Image, RawImage, Text): a colour, and whether the
// widget catches touches (`raycastTarget`). A button's press feedback tints its graphic through
// `canvasTint`, which multiplies the colour without changing it, so effects that fade a
// widget's own colour and the feedback do not fight.

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiFrame.h"

namespace vx {

class Graphic : public Component {
public:
    const Color& color() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    bool raycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool value) { m_raycastTarget = value; }

    /// The colour that reaches the screen: colour x tint, alpha also x `groupAlpha`.
    Vec4 FinalColor(float groupAlpha) const;
    /// Adds this widget's triangles for `frame`; `groupAlpha` is the canvas groups' opacity.
    virtual void Populate(UiDrawList& list, const UiFrame& frame, float groupAlpha) {}

    Color m_color{1, 1, 1, 1};
    bool m_raycastTarget = true;
    /// Set by a button's transition; not stored in scenes.
    Color canvasTint{1, 1, 1, 1};
};

}  // namespace vx
