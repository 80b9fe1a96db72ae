/*
 * Combines the groups on a widget's object and its ancestors into one opacity and two touch flags.
 * Apply takes one step down, folding an object's groups into a state worked out for its parent;
 * Gather climbs the parents itself and needs no such state. Disabled groups count in neither.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/GameObject.h"
#include "engine/Registry.h"

namespace vx {
namespace {

const bool s_registered = Registry::Type<CanvasGroup>("CanvasGroup")
                              .Field("alpha", &CanvasGroup::m_alpha)
                              .Field("interactable", &CanvasGroup::m_interactable)
                              .Field("blocksRaycasts", &CanvasGroup::m_blocksRaycasts)
                              .Field("ignoreParentGroups", &CanvasGroup::m_ignoreParentGroups)
                              .Done();

}  // namespace

CanvasGroup::State CanvasGroup::Apply(const GameObject& object, State parent) {
    for (CanvasGroup* g : object.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        if (g->m_ignoreParentGroups) parent = State{};
        // A group at 0.5 under a parent state of 0.5 gives 0.25.
        parent.alpha *= g->m_alpha;
        parent.interactable = parent.interactable && g->m_interactable;
        parent.blocksRaycasts = parent.blocksRaycasts && g->m_blocksRaycasts;
    }
    return parent;
}

CanvasGroup::State CanvasGroup::Gather(const GameObject& object) {
    State state;
    for (const GameObject* go = &object; go; go = go->parentObject()) {
        bool stop = false;
        for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            state.alpha *= g->m_alpha;
            state.interactable = state.interactable && g->m_interactable;
            state.blocksRaycasts = state.blocksRaycasts && g->m_blocksRaycasts;
            // Acted on only after the loop, so the object's other groups still count and just the
            // ancestors are left out.
            stop = stop || g->m_ignoreParentGroups;
        }
        if (stop) break;
    }
    return state;
}

}  // namespace vx
