/*
 * Finds where a widget's rectangle lies on the screen. FrameOf climbs from an object to its root
 * canvas, then applies PlaceIn level by level on the way back down; the rectangle and corner
 * queries read its result. No frame is cached, so each query walks the parents again.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/ui/Canvas.h"

namespace vx {
namespace {

const bool s_registered = Registry::Type<RectTransform>("RectTransform")
                              .Field("anchorMin", &RectTransform::m_anchorMin)
                              .Field("anchorMax", &RectTransform::m_anchorMax)
                              .Field("pivot", &RectTransform::m_pivot)
                              .Field("sizeDelta", &RectTransform::m_sizeDelta)
                              .Field("anchoredPosition", &RectTransform::m_anchoredPosition)
                              .Done();

// The transform's own turn and scale, seen from the front (z dropped).
glm::mat3 LocalTurnAndScale(const Transform& t, float extraScale) {
    const glm::mat3 r = glm::mat3_cast(t.localRotation());
    const Vec3 s = t.localScale() * extraScale;
    glm::mat3 m(1.0f);
    // Dropping z makes a turn about the y axis narrow the widget: at 60 degrees this column's x is
    // 0.5, half the width.
    m[0] = glm::vec3(Vec2(r[0]) * s.x, 0.0f);
    m[1] = glm::vec3(Vec2(r[1]) * s.y, 0.0f);
    return m;
}

}  // namespace

UiFrame RectTransform::PlaceIn(const UiFrame& parent, float extraScale) const {
    const Vec2 parentSize = parent.size();
    const Vec2 areaMin = parent.min + parentSize * m_anchorMin;
    const Vec2 areaMax = parent.min + parentSize * m_anchorMax;
    // With a parent from -400 to 400, anchors 0 and 1 and a `m_sizeDelta` of -40, the width is 800
    // - 40 = 760. A centred pivot then leaves 20 units free on each side.
    const Vec2 size = (areaMax - areaMin) + m_sizeDelta;
    const Transform& t = transform();
    const Vec2 pivotAt =
        areaMin + (areaMax - areaMin) * m_pivot + m_anchoredPosition + Vec2(t.localPosition());

    glm::mat3 local = LocalTurnAndScale(t, extraScale);
    // The translation puts own-space zero at the pivot, which is why turn and scale act about that
    // point.
    local[2] = glm::vec3(pivotAt, 1.0f);

    UiFrame frame;
    frame.toScreen = parent.toScreen * local;
    // A width of 100 with pivot 0.25 runs from -25 to 75.
    frame.min = -size * m_pivot;
    frame.max = size * (Vec2(1.0f) - m_pivot);
    frame.scaleFactor = parent.scaleFactor;
    return frame;
}

UiFrame RectTransform::FrameIn(const GameObject& object, const UiFrame& parent, float extraScale) {
    if (auto* rt = object.GetComponent<RectTransform>()) return rt->PlaceIn(parent, extraScale);
    // Without a RectTransform, the object's own transform and `extraScale` are ignored.
    return parent;
}

// Writes `out` only on success. A canvas that is disabled or not a root is passed by, and the
// search goes on in its parent.
bool RectTransform::FrameOf(const GameObject& object, UiFrame& out) {
    if (!object.activeInHierarchy()) return false;
    if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->enabled() && canvas->IsRootCanvas()) {
        out = canvas->RootFrame();
        return true;
    }
    GameObject* parent = object.parentObject();
    if (!parent) return false;
    UiFrame parentFrame;
    if (!FrameOf(*parent, parentFrame)) return false;
    // Uses the default `extraScale`, so press feedback is not part of this frame.
    out = FrameIn(object, parentFrame);
    return true;
}

Vec4 RectTransform::rect() const {
    UiFrame f;
    if (!FrameOf(gameObject(), f)) return Vec4(0.0f);
    return {f.min.x, f.min.y, f.max.x - f.min.x, f.max.y - f.min.y};
}

std::array<Vec2, 4> RectTransform::GetWorldCorners() const {
    UiFrame f;
    if (!FrameOf(gameObject(), f)) return {};
    return f.ScreenCorners();
}

Vec4 RectTransform::ScreenRect() const {
    // A turned widget gets a box larger than itself; without a canvas all corners, and so the
    // bounds, are zero.
    auto corners = GetWorldCorners();
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return {lo.x, lo.y, hi.x, hi.y};
}

}  // namespace vx
