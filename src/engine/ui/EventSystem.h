#pragma once
// The scene's keeper of the current selection: the widget last pressed (a button selects itself
// when a finger goes down on it, and shows its selected tint until something else is selected).
// The newest enabled EventSystem is `current()`; without one, nothing is selected and buttons
// work all the same.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace vx {

class EventSystem : public Component {
public:
    /// The event system in charge, or null.
    static EventSystem* current() { return s_current.Get(); }

    GameObject* currentSelectedGameObject() const { return m_selected.Get(); }
    /// Selects `object` (null: nothing).
    void SetSelectedGameObject(GameObject* object) { m_selected = object; }
    /// Selects on the current event system, if there is one.
    static void Select(GameObject* object);
    static bool IsSelected(const GameObject& object);

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<GameObject> m_selected;
    Ref<EventSystem> m_previous;
    static inline Ref<EventSystem> s_current;
};

}  // namespace vx
