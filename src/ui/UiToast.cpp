/*
 * Static calls reach the scene's message through `Instance`, which Awake fills, and `m_shown`
 * doubles as the mark that a message is up. Show restarts the clock, and Update turns the time
 * left into an opacity until it clears the text.
 */
#include "ui/UiToast.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/UiText.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<UiToast>("UiToast")
                              .Field("m_text", &UiToast::m_text)
                              .Field("m_holdSeconds", &UiToast::m_holdSeconds)
                              .Field("m_fadeSeconds", &UiToast::m_fadeSeconds)
                              .Done();
}  // namespace

void UiToast::Awake() {
    Instance = this;
    // A Show that ran before Awake has already set its text, and hiding here would wipe that
    // message out.
    if (m_shown.empty()) SetAlpha(0.0f);
}

void UiToast::Say(const std::string& text) {
    if (UiToast* toast = Instance.Get()) {
        toast->Show(text);
    } else {
        Debug::LogWarning("No message box in this scene for: " + text);
    }
}

void UiToast::SayNoReward(bool answeredAtOnce) {
    Say(answeredAtOnce ? c_noVideo : c_closedEarly);
}

void UiToast::Show(const std::string& text) {
    m_shown = text;
    m_age = 0;
    SetText(m_text, text);
    SetAlpha(1.0f);
}

void UiToast::Update() {
    if (m_shown.empty()) return;
    m_age += Time::unscaledDeltaTime();
    const float left = m_holdSeconds + m_fadeSeconds - m_age;
    // With the defaults, age 2.4 leaves 0.2 s, so the opacity is 0.2 / 0.4 = 0.5; during the hold
    // the ratio is above 1 and is clamped. The floor avoids a division by zero when there is no
    // fade.
    SetAlpha(std::clamp(left / std::max(m_fadeSeconds, 1e-3f), 0.0f, 1.0f));
    if (left <= 0) m_shown.clear();
}

void UiToast::SetAlpha(float alpha) {
    CanvasGroup* group = gameObject().GetComponent<CanvasGroup>();
    if (!group) group = gameObject().AddComponent<CanvasGroup>();
    group->SetAlpha(alpha);
}

}  // namespace vx
