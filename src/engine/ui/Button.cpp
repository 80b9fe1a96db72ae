/*
 * Turns a press into handler calls and the button's state into a tint. Loading reads the bindings
 * and resolves their targets later; Press then selects the button and invokes the event, which
 * runs the scene's bindings first and the listeners added by code after them. The pointer
 * callbacks only record flags and select the object. ApplyTint picks up the resulting state on the
 * next update and fades the target graphic towards the colour for it.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace vx {
namespace {

const bool s_registered = Registry::Type<Button>("Button")
                              .Field("onClick", &Button::m_onClick)
                              .Field("interactable", &Button::m_interactable)
                              .Field("transition", &Button::m_transition)
                              .Field("targetGraphic", &Button::m_targetGraphic)
                              .Field("colors", &Button::m_colors)
                              .Field("pressedScale", &Button::m_pressedScale)
                              .Done();

bool HasHandler(const Component& c, std::string_view handler) {
    const TypeInfo* info = Registry::Find(typeid(c));
    return info && info->FindHandler(handler);
}

// The component of `target` that a binding calls, or null.
Component* BoundComponent(const GameObject& target, const std::string& typeName, std::string_view handler) {
    for (Component* c : target.GetComponents<Component>()) {
        // An empty type name accepts any component, so the first one in the object's list that has
        // the handler wins.
        if (!typeName.empty() && !Registry::IsOfType(*c, typeName)) continue;
        if (HasHandler(*c, handler)) return c;
    }
    return nullptr;
}

// Alpha is scaled too, so a multiplier of 0.5 also halves the opacity; nothing is clamped.
Color Mul(const Color& a, float k) {
    return {a.r * k, a.g * k, a.b * k, a.a * k};
}

}  // namespace

void ColorBlock::Reflect(RecordBuilder<ColorBlock>& b) {
    b.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
}

void FieldCodec<ButtonClickedEvent>::Read(ButtonClickedEvent& out, const Json& v, LoadContext& ctx) {
    if (!v.is_array()) throw FieldError("expected an array of {\"target\": PATH, \"handler\": NAME}");
    out.calls.clear();
    // The full size is set before the loop because the deferred callbacks below keep references to
    // the elements; growing the vector later would leave them dangling.
    out.calls.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& item = v[i];
        const std::string where = "call " + std::to_string(i) + ": ";
        if (!item.is_object()) throw FieldError(where + "expected {\"target\": PATH, \"handler\": NAME}");
        for (auto it = item.begin(); it != item.end(); ++it)
            if (it.key() != "target" && it.key() != "handler" && it.key() != "arg")
                throw FieldError(where + "unknown key '" + it.key() + "'");
        if (!item.contains("handler") || !item["handler"].is_string() ||
            item["handler"].get<std::string>().empty())
            throw FieldError(where + "\"handler\" must be a handler name");
        if (!item.contains("target") || !item["target"].is_string())
            throw FieldError(where + "\"target\" must be an object path");
        UiCall& call = out.calls[i];
        call.handler = item["handler"].get<std::string>();
        if (item.contains("arg")) call.arg = item["arg"];
        const std::string path = item["target"].get<std::string>();
        // `out` lives in the component being loaded, which stays put until references resolve.
        DeferReference(ctx, path, [&call, path, where](GameObject* go, const std::string& type) {
            call.target = go;
            call.typeName = type;
            if (!type.empty() && !Registry::Find(std::string_view(type)))
                throw FieldError(where + "unknown component type '" + type + "'");
            // Checking the handler as the reference resolves makes a misspelled name a load error
            // instead of a warning at the first press.
            if (!BoundComponent(*go, type, call.handler))
                throw FieldError(where + "'" + path + "' has no component with the handler '" + call.handler +
                                 "'");
        });
    }
}

void ButtonClickedEvent::Invoke(const std::string& ownerPath) const {
    for (const UiCall& call : calls) {
        GameObject* target = call.target.Get();
        // The component is looked up again at every press, so one removed since loading is
        // noticed; that call is skipped with a warning and the rest still run.
        Component* c = target ? BoundComponent(*target, call.typeName, call.handler) : nullptr;
        if (!c) {
            Debug::LogWarning("Button '" + ownerPath + "': the target of '" + call.handler + "' is gone");
            continue;
        }
        Registry::CallHandler(*c, call.handler, call.arg);
    }
    // A listener may add listeners; run the ones there were.
    const auto listeners = m_listeners;
    for (const auto& listener : listeners)
        listener();
}

// Accepts a bare handler name or one qualified by a type, and looks only at the scene's bindings,
// not at listeners added by code.
bool ButtonClickedEvent::IsBoundTo(std::string_view handler) const {
    for (const UiCall& call : calls) {
        if (call.handler == handler) return true;
        // The last dot splits the name: "Shop.Open" asks for the handler "Open" on the type
        // "Shop".
        const size_t dot = handler.rfind('.');
        if (dot == std::string_view::npos || handler.substr(dot + 1) != call.handler) continue;
        const std::string_view type = handler.substr(0, dot);
        // A type written in the binding can match by its text alone, even when the target no
        // longer exists; otherwise the component that would be called now decides.
        if (!call.typeName.empty() && call.typeName == type) return true;
        GameObject* target = call.target.Get();
        if (Component* c = target ? BoundComponent(*target, call.typeName, call.handler) : nullptr;
            c && Registry::IsOfType(*c, type))
            return true;
    }
    return false;
}

bool Button::IsInteractable() const {
    return m_interactable && isActiveAndEnabled() && CanvasGroup::Gather(gameObject()).interactable;
}

bool Button::Press() {
    // A refused press changes nothing, not even the selection. On an accepted one, selecting comes
    // before invoking, so a handler that selects something else has the last word.
    if (!IsInteractable()) return false;
    EventSystem::Select(&gameObject());
    m_onClick.Invoke(gameObject().Path());
    return true;
}

Graphic* Button::TargetGraphic() const {
    if (Graphic* g = m_targetGraphic.Get()) return g;
    return gameObject().GetComponent<Graphic>();
}

float Button::FeedbackScale() const {
    // A pressed scale of zero or less would collapse or mirror the button, so it counts as no
    // feedback.
    return IsPressed() && IsInteractable() && m_pressedScale > 0 ? m_pressedScale : 1.0f;
}

void Button::OnPointerDown() {
    m_pointerDown = true;
    m_pointerInside = true;
    EventSystem::Select(&gameObject());
}

void Button::OnPointerUp() {
    m_pointerDown = false;
    m_pointerInside = false;
}

Color Button::TargetTint() const {
    // The order is the priority: disabled, pressed, selected, normal. OnPointerDown also selects
    // the button, so testing the selection first would hide the pressed colour.
    if (!IsInteractable()) return m_colors.disabledColor;
    if (IsPressed()) return m_colors.pressedColor;
    if (EventSystem::IsSelected(gameObject())) return m_colors.selectedColor;
    return m_colors.normalColor;
}

void Button::ApplyTint(bool instant) {
    Graphic* g = TargetGraphic();
    if (!g) return;
    if (m_transition != ButtonTransition::ColorTint) {
        // White is written on each call, which clears a tint left behind if the transition was
        // changed while running.
        g->canvasTint = {1, 1, 1, 1};
        return;
    }
    const Color target = Mul(TargetTint(), m_colors.colorMultiplier);
    if (instant || m_colors.fadeDuration <= 0) {
        // All three colours are set together so that the next update finds no pending change and
        // does not fade from an old tint. A duration of zero comes here too, which keeps it out of
        // the division below.
        m_tint = m_fadeFrom = m_fadeTo = target;
        m_fadeElapsed = 0;
    } else {
        // A linear fade over fadeDuration of real time, restarted from where it is when the
        // state changes.
        if (!(target == m_fadeTo)) {
            m_fadeFrom = m_tint;
            m_fadeTo = target;
            m_fadeElapsed = 0;
        }
        m_fadeElapsed += Time::unscaledDeltaTime();
        // The call that notices a change already moves: with a duration of 0.2 s and a frame of
        // 0.05 s, its first tint is a quarter of the way.
        m_tint = math::Lerp(m_fadeFrom, m_fadeTo, m_fadeElapsed / m_colors.fadeDuration);
    }
    g->canvasTint = m_tint;
}

void Button::Start() {
    ApplyTint(true);
}

void Button::Update() {
    ApplyTint(false);
}

// Updates may have been missed while disabled, so the tint jumps to the present state instead of
// fading from a stale one.
void Button::OnEnable() {
    ApplyTint(true);
}

// Clears the pointer flags, so a press cut short by disabling is not still held when the button
// comes back.
void Button::OnDisable() {
    OnPointerUp();
}

}  // namespace vx
