/*
 * Passes the role of current event system along: enabling one remembers the system it replaces,
 * and disabling it while current hands the role back.
 */
#include "engine/ui/EventSystem.h"

#include "engine/Registry.h"

namespace vx {
namespace {

const bool s_registered = Registry::Type<EventSystem>("EventSystem").Done();

}  // namespace

void EventSystem::Select(GameObject* object) {
    if (EventSystem* es = current()) es->SetSelectedGameObject(object);
}

bool EventSystem::IsSelected(const GameObject& object) {
    EventSystem* es = current();
    return es && es->currentSelectedGameObject() == &object;
}

void EventSystem::OnEnable() {
    // Linking to itself would lose the predecessor.
    if (s_current.Get() != this) m_previous = s_current;
    s_current = this;
}

void EventSystem::OnDisable() {
    if (s_current.Get() == this) s_current = m_previous;
}

}  // namespace vx
