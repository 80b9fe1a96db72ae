#pragma once
// The root of a tree of widgets drawn over the 3D scene (screen-space overlay). Its rectangle is
// the whole screen measured in canvas units: the screen size in pixels divided by the scale
// factor that a `CanvasScaler` on the same object works out (1 without one). Canvases draw in
// the order of `sortingOrder` (higher on top), those with equal order in the order they were
// created; inside a canvas, later widgets in the hierarchy draw over earlier ones.
//
// The screen size is the renderer's `Screen`: the window's drawable size, or the app settings'
// window size in runs without a window.

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/ui/UiFrame.h"

namespace vx {

class Canvas : public Component {
public:
    /// Screen size in pixels (`Screen::width()`, `Screen::height()`).
    static Vec2 ScreenSize();
    /// Sets `Screen`'s size, rounded to whole pixels (tests; the window sets it itself).
    static void SetScreenSize(Vec2 pixels);

    int sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }

    /// Screen pixels per canvas unit.
    float scaleFactor() const;
    /// The canvas's own frame: the screen in canvas units, pivot at its centre.
    UiFrame RootFrame() const;
    /// A canvas with no canvas above it (nested canvases lay out as plain rectangles).
    bool IsRootCanvas() const;

    int m_sortingOrder = 0;
};

}  // namespace vx
