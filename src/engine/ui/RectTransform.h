#pragma once
// The layout rectangle of a widget, placed in its parent's rectangle the way the common
// component model does it:
//
//   the anchors (`anchorMin`, `anchorMax`, fractions of the parent's rectangle) mark a reference
//   area in the parent; the widget is that area grown by `sizeDelta`; the point `pivot`
//   (fractions of the widget's own rectangle) sits at the matching point of the area, moved by
//   `anchoredPosition`. Equal anchors give a fixed-size widget pinned to a point of the parent;
//   anchors 0..1 stretch it with the parent (sizeDelta then is how much larger it is).
//
// The object's transform still counts: its local scale and rotation turn and scale the widget
// about its pivot (the shop's pop and turn effects), and its local position adds to
// `anchoredPosition` (so movement effects work on widgets). The root of the tree is a `Canvas`,
// whose rectangle is the screen in canvas units. An object without a RectTransform inside a
// canvas takes its parent's rectangle as it is.

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/ui/UiFrame.h"

namespace vx {

class RectTransform : public Component {
public:
    Vec2 anchorMin() const { return m_anchorMin; }
    Vec2 anchorMax() const { return m_anchorMax; }
    Vec2 pivot() const { return m_pivot; }
    Vec2 sizeDelta() const { return m_sizeDelta; }
    Vec2 anchoredPosition() const { return m_anchoredPosition; }
    void SetAnchorMin(Vec2 v) { m_anchorMin = v; }
    void SetAnchorMax(Vec2 v) { m_anchorMax = v; }
    void SetPivot(Vec2 v) { m_pivot = v; }
    void SetSizeDelta(Vec2 v) { m_sizeDelta = v; }
    void SetAnchoredPosition(Vec2 v) { m_anchoredPosition = v; }

    /// This widget's frame inside its parent's frame; `extraScale` scales it about its pivot
    /// (press feedback).
    UiFrame PlaceIn(const UiFrame& parent, float extraScale = 1.0f) const;

    /// The rectangle in own space: x, y (bottom left, relative to the pivot), width, height,
    /// in canvas units. Zero when the widget is not under an active canvas.
    Vec4 rect() const;
    /// The four corners in screen pixels (bottom left, top left, top right, bottom right).
    std::array<Vec2, 4> GetWorldCorners() const;
    /// Axis-aligned screen bounds in pixels: min x, min y, max x, max y.
    Vec4 ScreenRect() const;

    /// The frame of any object under a canvas (its own, or its parent's if it has no
    /// RectTransform). False if the object is not below an active, enabled canvas.
    static bool FrameOf(const GameObject& object, UiFrame& out);
    /// The frame of `object` inside `parent`, whether or not it has a RectTransform.
    static UiFrame FrameIn(const GameObject& object, const UiFrame& parent, float extraScale = 1.0f);

    Vec2 m_anchorMin{0.5f};
    Vec2 m_anchorMax{0.5f};
    Vec2 m_pivot{0.5f};
    Vec2 m_sizeDelta{100.0f};
    Vec2 m_anchoredPosition{0.0f};
};

}  // namespace vx
