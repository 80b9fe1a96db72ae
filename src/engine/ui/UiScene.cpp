/*
 * Flattens the active UI into a list of graphics in drawing order, parents before their children,
 * and answers hit tests by reading that list backwards. Collect starts at each root canvas and
 * Walk descends from there, passing down frames and canvas group state. The nodes hold raw
 * pointers into the world, so a scene has to be collected again once objects change.
 */
#include "engine/ui/UiScene.h"

#include <algorithm>

#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace vx {

UiScene UiScene::Collect(const World& world) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : world.FindObjectsOfType<Canvas>())
        if (c->IsRootCanvas()) canvases.push_back(c);
    // Stable, so canvases with equal sorting order keep the order in which the world returned
    // them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    UiScene scene;
    for (Canvas* canvas : canvases) {
        const UiFrame root = canvas->RootFrame();
        GameObject& go = canvas->gameObject();
        const CanvasGroup::State group = CanvasGroup::Apply(go, {});
        for (Graphic* g : go.GetComponents<Graphic>())
            if (g->enabled()) scene.m_nodes.push_back({g, &go, root, root, group});
        for (const auto& child : go.children())
            scene.Walk(*child, root, root, group);
    }
    return scene;
}

void UiScene::Walk(GameObject& object, const UiFrame& parentFrame, const UiFrame& parentDrawFrame,
                   CanvasGroup::State parentGroup) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!object.activeSelf() || object.IsDestroyed()) return;
    const Button* button = object.GetComponent<Button>();
    const float feedback = button && button->enabled() ? button->FeedbackScale() : 1.0f;
    const UiFrame frame = RectTransform::FrameIn(object, parentFrame);
    // The button's feedback scale goes into the drawing frame only, and children inherit it there;
    // hit tests use the unscaled `frame`.
    const UiFrame drawFrame = RectTransform::FrameIn(object, parentDrawFrame, feedback);
    const CanvasGroup::State group = CanvasGroup::Apply(object, parentGroup);
    for (Graphic* g : object.GetComponents<Graphic>())
        if (g->enabled()) m_nodes.push_back({g, &object, frame, drawFrame, group});
    for (const auto& child : object.children())
        Walk(*child, frame, drawFrame, group);
}

const UiScene::Node* UiScene::HitAt(Vec2 screen) const {
    for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it) {
        if (!it->graphic->raycastTarget() || !it->group.blocksRaycasts) continue;
        if (it->frame.Contains(screen)) return &*it;
    }
    return nullptr;
}

Button* UiScene::ButtonAt(Vec2 screen) const {
    const Node* hit = HitAt(screen);
    if (!hit) return nullptr;
    // Climbs from the hit widget so that a label inside a button presses it. A front widget with
    // no button above it yields null, even if a button lies behind.
    for (GameObject* go = hit->object; go; go = go->parentObject()) {
        if (Button* b = go->GetComponent<Button>(); b && b->isActiveAndEnabled()) return b;
        if (const Canvas* c = go->GetComponent<Canvas>(); c && c->IsRootCanvas()) break;
    }
    return nullptr;
}

}  // namespace vx
