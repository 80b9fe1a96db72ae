#pragma once
// Draws a frame's UI triangles over whatever is on the screen. The null renderer of headless
// runs and tests draws nothing (and asks for no triangles, so nothing is built for it); the GL
// renderer draws with its own small shader into the current OpenGL 3.3 context.

#include <memory>

#include "engine/MathUtil.h"

namespace vx {

class UiDrawList;

class UiRenderer {
public:
    virtual ~UiRenderer() = default;
    /// False: the UI module does not build the draw list at all.
    virtual bool WantsDrawList() const { return true; }
    /// Draws `list` on a screen of `screenSize` pixels (the GL viewport).
    virtual void Draw(const UiDrawList& list, Vec2 screenSize) = 0;
    /// Compiles and links what drawing needs ahead of the first draw, so the first picture of a
    /// level does not wait for it; drawing still does it itself when this was not called.
    virtual void Prepare() {}
};

class NullUiRenderer final : public UiRenderer {
public:
    bool WantsDrawList() const override { return false; }
    void Draw(const UiDrawList&, Vec2) override {}
};

/// The OpenGL renderer; needs a current GL 3.3 core context when it prepares or first draws.
std::unique_ptr<UiRenderer> MakeGlUiRenderer();

}  // namespace vx
