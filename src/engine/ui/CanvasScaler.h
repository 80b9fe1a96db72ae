#pragma once
// Works out how many screen pixels one canvas unit is, so that menus laid out for the reference
// resolution fit any window.
//
//   ConstantPixelSize    `scaleFactor` as given (1: one unit is one pixel).
//   ScaleWithScreenSize  from `referenceResolution` (default 1080 x 1920) by `screenMatchMode`:
//     MatchWidthOrHeight  a blend in log space of width ratio (match 0) and height ratio
//                         (match 1): factor = 2^lerp(log2(w / refW), log2(h / refH), match);
//     Expand              the smaller ratio (the whole reference area stays on screen);
//     Shrink              the larger ratio (the reference area covers the screen).

#include "engine/Component.h"
#include "engine/MathUtil.h"

namespace vx {

enum class UiScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Component {
public:
    /// Screen pixels per canvas unit for a screen of `screen` pixels.
    float ScaleFactorFor(Vec2 screen) const;

    UiScaleMode m_uiScaleMode = UiScaleMode::ScaleWithScreenSize;
    float m_scaleFactor = 1.0f;
    Vec2 m_referenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode m_screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 follows the width, 1 the height.
    float m_matchWidthOrHeight = 0.0f;
};

}  // namespace vx
