#pragma once
// A bar that fills from the left: the fill is a child rectangle over the bar (pivot on its left
// edge, anchored from the bar's left edge to the filled share of its width). A rounded fill is
// never narrower than it is high, so that it reads as a dot at the start rather than a pinched
// sliver: it runs from a dot as wide as the bar is high (at 0) to the bar's whole width (at 1).

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"

namespace vx {

/// Fills `fill` to `share` (held to 0..1) of its parent's width.
inline void SetBarFill(const Ref<RectTransform>& fill, float share) {
    RectTransform* rect = fill.Get();
    if (!rect) return;
    share = std::clamp(share, 0.0f, 1.0f);
    float height = 0;
    if (Transform* parent = rect->transform().parent())
        if (const RectTransform* bar = parent->gameObject().GetComponent<RectTransform>())
            height = bar->sizeDelta().y;
    rect->SetAnchorMax(Vec2(share, rect->anchorMax().y));
    rect->SetSizeDelta(Vec2(height * (1.0f - share), rect->sizeDelta().y));
}

}  // namespace vx
