#pragma once
// Where a widget is on the screen: its rectangle in its own space and the map from that space to
// screen pixels (origin bottom left, +y up). The own space of a widget has its origin at the
// widget's pivot and is measured in canvas units (reference pixels once the canvas is scaled).

#include <array>

#include <glm/mat3x3.hpp>

#include "engine/MathUtil.h"

namespace vx {

struct UiFrame {
    /// Own space to screen pixels (2D affine).
    glm::mat3 toScreen{1.0f};
    /// The rectangle in own space.
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    /// Screen pixels per canvas unit of the canvas this widget is on.
    float scaleFactor = 1.0f;

    Vec2 size() const { return max - min; }
    Vec2 ToScreen(Vec2 local) const {
        glm::vec3 p = toScreen * glm::vec3(local, 1.0f);
        return {p.x, p.y};
    }
    /// Own space of a screen point; false if the map cannot be inverted (a widget turned edge-on).
    bool ToLocal(Vec2 screen, Vec2& local) const;
    /// The corners on the screen: bottom left, top left, top right, bottom right.
    std::array<Vec2, 4> ScreenCorners() const {
        return {ToScreen(min), ToScreen({min.x, max.y}), ToScreen(max), ToScreen({max.x, min.y})};
    }
    /// Whether the screen point lies inside the rectangle (edges included).
    bool Contains(Vec2 screen) const;
};

}  // namespace vx
