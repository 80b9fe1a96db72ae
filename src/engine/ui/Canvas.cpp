/*
 * Measures the screen in canvas units and builds the frame that maps those units to pixels.
 * Nothing is cached here: RootFrame asks for the screen size and the scaler's factor on each call.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"

namespace vx {
namespace {

const bool s_registered =
    Registry::Type<Canvas>("Canvas").Field("sortingOrder", &Canvas::m_sortingOrder).Done();

}  // namespace

Vec2 Canvas::ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::SetScreenSize(Vec2 pixels) {
    // Written as negated comparisons so that NaN is turned away too.
    if (!(pixels.x >= 1) || !(pixels.y >= 1) || !std::isfinite(pixels.x) || !std::isfinite(pixels.y)) return;
    Screen::SetSize(static_cast<int>(std::lround(pixels.x)), static_cast<int>(std::lround(pixels.y)));
}

float Canvas::scaleFactor() const {
    const auto* scaler = gameObject().GetComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1.0f;
    return scaler->ScaleFactorFor(ScreenSize());
}

UiFrame Canvas::RootFrame() const {
    const Vec2 screen = ScreenSize();
    const float scale = scaleFactor();
    const Vec2 size = screen / scale;
    UiFrame frame;
    frame.toScreen = glm::mat3(1.0f);
    frame.toScreen[0][0] = scale;
    frame.toScreen[1][1] = scale;
    // Moves the canvas origin to the screen centre. At 1080 x 1920 and scale 2, max is (270, 480),
    // which maps to (1080, 1920).
    frame.toScreen[2] = glm::vec3(screen * 0.5f, 1.0f);
    frame.min = -size * 0.5f;
    frame.max = size * 0.5f;
    frame.scaleFactor = scale;
    return frame;
}

bool Canvas::IsRootCanvas() const {
    // A disabled canvas above does not count.
    for (GameObject* go = gameObject().parentObject(); go; go = go->parentObject())
        if (auto* c = go->GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

}  // namespace vx
