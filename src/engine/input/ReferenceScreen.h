#pragma once
// The reference screen that touches and scripts speak in (1080 x 1920 pixels, origin bottom left,
// +y up) fitted whole into a real screen of any shape: one scale for both axes, centred, with bars
// on the sides that are too long ("letterbox"). A swipe therefore keeps its direction and its
// length in reference pixels on a wide desktop window or a tall phone alike; points in the bars
// map to reference positions outside 0..1080 or 0..1920.
//
// The window build converts its mouse and finger positions with `ScreenToReference`; the UI
// hit-tests a touch at `ReferenceToScreen` of its reference position, so the two agree for any
// window. Pure functions: a web build's canvas uses the same ones.

#include "engine/MathUtil.h"

namespace vx {

struct ReferenceFit {
    /// Screen pixels per reference pixel.
    float scale = 1.0f;
    /// Screen position of the reference screen's bottom-left corner, pixels.
    Vec2 offset{0.0f};
};

/// The fit of the reference screen into a screen of `screen` pixels (a size below 1 counts as 1).
ReferenceFit FitReference(Vec2 screen);
/// A screen point (pixels, origin bottom left, +y up) in reference pixels.
Vec2 ScreenToReference(Vec2 point, Vec2 screen);
/// A reference point on a screen of `screen` pixels (origin bottom left, +y up).
Vec2 ReferenceToScreen(Vec2 reference, Vec2 screen);

}  // namespace vx
