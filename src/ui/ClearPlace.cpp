/*
 * Finds a free spot for a text by moving it up or down. KeepClear takes a snapshot of the occupied
 * rectangles in screen pixels, and Place tests the text against it at each try, so the list must
 * be gathered afresh once buttons or figures have moved.
 */
#include "ui/ClearPlace.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/FinishController.h"
#include "game/GameHooks.h"

namespace vx::clear_place {

// Strict comparisons let rectangles touch: (0, 0, 10, 10) and (10, 0, 20, 10) do not overlap.
bool Overlap(const Vec4& a, const Vec4& b) {
    return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

std::vector<Vec4> KeepClear(const World& world) {
    std::vector<Vec4> rects;
    for (const Button* button : world.FindObjectsOfType<Button>()) {
        if (!button->IsInteractable()) continue;
        if (const auto* rect = button->gameObject().GetComponent<RectTransform>())
            rects.push_back(rect->ScreenRect());
    }
    const RenderModule* render = RenderModule::Current();
    const CameraControllerApi* follow = CameraControllerApi::Instance.Get();
    const Camera* camera = follow ? follow->gameObject().GetComponent<Camera>() : nullptr;
    if (!render || !camera) return rects;
    const Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    auto add = [&](const Transform& root) {
        // ViewBounds gives fractions of the screen, scaled here to the buttons' pixels: 0.5 of
        // 1080 is 540.
        if (const std::optional<Vec4> view = render->ViewBounds(*camera, root))
            rects.emplace_back(view->x * screen.x, view->y * screen.y, view->z * screen.x,
                               view->w * screen.y);
    };
    if (const PlayerControllerApi* player = PlayerControllerApi::Instance.Get()) add(player->transform());
    for (const FinishController* finish : world.FindObjectsOfType<FinishController>())
        add(finish->transform());
    return rects;
}

Vec4 ScreenOf(const GameObject& object) {
    const Transform* root = &object.transform();
    while (root->parent())
        root = root->parent();
    UiFrame frame;
    // Without a frame the bounds are made huge, so any height counts as on screen.
    if (!RectTransform::FrameOf(root->gameObject(), frame)) return Vec4(-1e9f, -1e9f, 1e9f, 1e9f);
    const auto corners = frame.ScreenCorners();
    return Vec4(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
}

void Place(RectTransform& rect, Vec2 home, float step, const std::vector<Vec4>& keepClear) {
    const Vec4 screen = ScreenOf(rect.gameObject());
    const auto clear = [&] {
        const Vec4 me = rect.ScreenRect();
        const bool onScreen = me.y >= screen.y && me.w <= screen.w;
        return onScreen && std::none_of(keepClear.begin(), keepClear.end(),
                                        [&](const Vec4& b) { return Overlap(me, b); });
    };
    if (clear()) return;
    // A zero step would try the same spot 41 times.
    step = std::max(step, 1.0f);
    for (int i = 0; i <= 40; ++i) {
        // With a step of 10 the offsets run 0, -10, +10, -20, +20 and so on to -200, +200, so the
        // smallest shift wins.
        const float offset = static_cast<float>((i + 1) / 2) * step * (i % 2 == 1 ? -1.0f : 1.0f);
        rect.SetAnchoredPosition(home + Vec2(0.0f, offset));
        if (clear()) return;
    }
    rect.SetAnchoredPosition(home);
}

}  // namespace vx::clear_place
