#pragma once
// Where a passing text (the message box, a swipe cue) may stand: over no button a finger can use
// now, and not over the player's figure or the finish gate as the level's camera draws them this
// frame. A text keeps its place while that place stays clear; otherwise it goes to the nearest
// clear place up or down from its home place, below first (the top of the screen holds the HUD),
// and back to its home place when nowhere is clear. Main thread only.

#include <vector>

#include "engine/MathUtil.h"

namespace vx {

class GameObject;
class RectTransform;
class World;

namespace clear_place {

bool Overlap(const Vec4& a, const Vec4& b);

/// The screen rectangles (pixels: min x, min y, max x, max y) a passing text keeps clear of:
/// every usable button, the figure and the finish gate.
std::vector<Vec4> KeepClear(const World& world);

/// The screen rectangle (pixels) of the canvas that `object` is on.
Vec4 ScreenOf(const GameObject& object);

/// Moves `rect` as the header says: `home` and `step` in canvas units; `keepClear` in pixels.
void Place(RectTransform& rect, Vec2 home, float step, const std::vector<Vec4>& keepClear);

}  // namespace clear_place
}  // namespace vx
