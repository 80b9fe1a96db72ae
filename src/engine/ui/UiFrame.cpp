/*
 * Takes screen points back into a widget's own space, where even a rotated rectangle is a plain
 * range check.
 */
#include "engine/ui/UiFrame.h"

#include <cmath>

namespace vx {

bool UiFrame::ToLocal(Vec2 screen, Vec2& local) const {
    const float a = toScreen[0][0], b = toScreen[1][0], c = toScreen[0][1], d = toScreen[1][1];
    const float det = a * d - b * c;
    // A map flattened to a line has no inverse; `local` is left as it was.
    if (std::abs(det) < 1e-9f) return false;
    const Vec2 p = screen - Vec2(toScreen[2][0], toScreen[2][1]);
    local = {(d * p.x - b * p.y) / det, (-c * p.x + a * p.y) / det};
    return true;
}

bool UiFrame::Contains(Vec2 screen) const {
    Vec2 local;
    if (!ToLocal(screen, local)) return false;
    constexpr float eps = 1e-3f;
    return local.x >= min.x - eps && local.x <= max.x + eps && local.y >= min.y - eps &&
           local.y <= max.y + eps;
}

}  // namespace vx
