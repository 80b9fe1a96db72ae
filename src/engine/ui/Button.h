#pragma once
// A button: a widget that a finger presses and that calls its click handlers when the finger
// lifts over it again. In scene files the click is bound to handlers by name, the operations
// that components register with the Registry:
//
//   {"type": "Button", "onClick": [{"target": "Canvas#CanvasController", "handler": "OnClickPlay"}]}
//
// "target" is an object path, optionally with "#Type" to pick the component; without a type the
// first component of the object that has the handler is called. "arg" passes a value to a
// handler that takes one. A binding to a handler that the target does not have is a load error.
//
// While pressed, the target graphic (the Graphic on the button's object unless `targetGraphic`
// names another) is tinted `pressedColor` and the button shrinks to `pressedScale` about its
// pivot; not interactable, it shows `disabledColor`. A button is interactable when its own flag
// and every CanvasGroup above it say so, and it is active and enabled.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Registry.h"
#include "engine/ui/Graphic.h"

namespace vx {

/// One handler bound in a scene file.
struct UiCall {
    Ref<GameObject> target;
    std::string typeName;  // "" : the first component with the handler
    std::string handler;
    Json arg;
};

class ButtonClickedEvent {
public:
    /// A handler added in code; runs after the scene's bindings.
    void AddListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { m_listeners.clear(); }
    /// Calls every binding and listener. Bindings whose target is gone are logged and skipped.
    void Invoke(const std::string& ownerPath) const;
    /// Whether a binding calls `handler`, given as "OnClickPlay" or "CanvasController.OnClickPlay".
    bool IsBoundTo(std::string_view handler) const;

    std::vector<UiCall> calls;

private:
    std::vector<std::function<void()>> m_listeners;
};

template <>
struct FieldCodec<ButtonClickedEvent> {
    static void Read(ButtonClickedEvent& out, const Json& v, LoadContext& ctx);
};

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.5f};
    float colorMultiplier = 1.0f;
    /// Seconds of real time a tint takes to change.
    float fadeDuration = 0.1f;

    static void Reflect(RecordBuilder<ColorBlock>& b);
};

enum class ButtonTransition { None = 0, ColorTint = 1 };

class Button : public Component {
public:
    ButtonClickedEvent& onClick() { return m_onClick; }
    const ButtonClickedEvent& onClick() const { return m_onClick; }
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool value) { m_interactable = value; }

    /// Own flag, the canvas groups above, active and enabled.
    bool IsInteractable() const;
    /// Selects the button and calls its click handlers, as a finger lifting over it does.
    /// False (nothing happens) if it is not interactable.
    bool Press();

    /// The graphic the transition tints.
    Graphic* TargetGraphic() const;
    /// The scale about the pivot that the press feedback puts on the button now.
    float FeedbackScale() const;

    // The pointer, as the UI module reports it.
    void OnPointerDown();
    /// `inside`: whether the finger is over the button now.
    void OnPointerMove(bool inside) { m_pointerInside = inside; }
    void OnPointerUp();
    bool IsPressed() const { return m_pointerDown && m_pointerInside; }

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    ButtonClickedEvent m_onClick;
    bool m_interactable = true;
    ButtonTransition m_transition = ButtonTransition::ColorTint;
    Ref<Graphic> m_targetGraphic;
    ColorBlock m_colors;
    float m_pressedScale = 0.95f;

private:
    Color TargetTint() const;
    void ApplyTint(bool instant);

    bool m_pointerDown = false;
    bool m_pointerInside = false;
    Color m_tint{1, 1, 1, 1};
    Color m_fadeFrom{1, 1, 1, 1};
    Color m_fadeTo{1, 1, 1, 1};
    float m_fadeElapsed = 0;
};

}  // namespace vx
