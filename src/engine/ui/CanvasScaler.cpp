/*
 * Turns a screen size into pixels per canvas unit, from the component's fields alone. The result
 * is always finite and above 0.0001.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/Registry.h"

namespace vx {
namespace {

const bool s_registered = Registry::Type<CanvasScaler>("CanvasScaler")
                              .Field("uiScaleMode", &CanvasScaler::m_uiScaleMode)
                              .Field("scaleFactor", &CanvasScaler::m_scaleFactor)
                              .Field("referenceResolution", &CanvasScaler::m_referenceResolution)
                              .Field("screenMatchMode", &CanvasScaler::m_screenMatchMode)
                              .Field("matchWidthOrHeight", &CanvasScaler::m_matchWidthOrHeight)
                              .Done();

}  // namespace

float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
    float factor = m_scaleFactor;
    // A reference side of zero or less gives no usable ratio, so the plain factor stands.
    if (m_uiScaleMode == UiScaleMode::ScaleWithScreenSize && m_referenceResolution.x > 0 &&
        m_referenceResolution.y > 0) {
        const float rw = screen.x / m_referenceResolution.x;
        const float rh = screen.y / m_referenceResolution.y;
        switch (m_screenMatchMode) {
            case ScreenMatchMode::Expand:
                factor = std::min(rw, rh);
                break;
            case ScreenMatchMode::Shrink:
                factor = std::max(rw, rh);
                break;
            default: {
                const float match = std::clamp(m_matchWidthOrHeight, 0.0f, 1.0f);
                // Logarithms make doubling and halving cancel out: ratios 2 and 0.5 at match 0.5
                // give 2^0 = 1, where a plain average gives 1.25. A zero-sized screen yields 0 or
                // NaN here, which the final check turns into 1.
                factor = std::exp2(std::log2(rw) + (std::log2(rh) - std::log2(rw)) * match);
            }
        }
    }
    // A broken value in a scene must not make every widget vanish or explode.
    return (factor > 1e-4f && std::isfinite(factor)) ? factor : 1.0f;
}

}  // namespace vx
