/*
 * Derives scale and offset afresh from the screen size, so for the same size the two conversions
 * undo each other; the 1-pixel floor keeps the divisor above zero.
 */
#include "engine/input/ReferenceScreen.h"

#include <algorithm>

#include "engine/input/InputModule.h"

namespace vx {

ReferenceFit FitReference(Vec2 screen) {
    const Vec2 size = glm::max(screen, Vec2(1.0f));
    const Vec2 reference(InputModule::c_referenceWidth, InputModule::c_referenceHeight);
    ReferenceFit fit;
    // A 1920x1080 screen gives min(1.778, 0.5625) = 0.5625, hence offset (656.25, 0).
    fit.scale = std::min(size.x / reference.x, size.y / reference.y);
    fit.offset = (size - reference * fit.scale) * 0.5f;
    return fit;
}

Vec2 ScreenToReference(Vec2 point, Vec2 screen) {
    const ReferenceFit fit = FitReference(screen);
    return (point - fit.offset) / fit.scale;
}

Vec2 ReferenceToScreen(Vec2 reference, Vec2 screen) {
    const ReferenceFit fit = FitReference(screen);
    return reference * fit.scale + fit.offset;
}

}  // namespace vx
