/*
 * Shows one message at a time, holds it, fades it and keeps it clear of other things on the
 * screen. The static calls reach the current box through Instance; Show starts a message, and
 * Update ages it in unscaled time and places it again as it goes. A message still up when the box
 * is destroyed is left in s_carried with its age, and the next box's Awake goes on with it.
 */
#include "ui/UiToast.h"

#include <algorithm>
#include <vector>

#include "core/RewardSave.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "ui/ClearPlace.h"
#include "ui/UiText.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<UiToast>("UiToast")
                              .Field("m_text", &UiToast::m_text)
                              .Field("m_holdSeconds", &UiToast::m_holdSeconds)
                              .Field("m_fadeSeconds", &UiToast::m_fadeSeconds)
                              .Field("m_sayNoReward", &UiToast::m_sayNoReward)
                              .Field("m_saySaveFailures", &UiToast::m_saySaveFailures)
                              .Field("m_placeStep", &UiToast::m_placeStep)
                              .Handler("Show", &UiToast::Show)
                              .Done();

}  // namespace

void UiToast::Awake() {
    Instance = this;
    if (m_saySaveFailures) *reward::s_onNotSaved = [] { SayNotSaved(c_notSaved); };
    const Carried carried = *s_carried;
    if (!carried.text.empty() && carried.age < m_holdSeconds + m_fadeSeconds) {
        Show(carried.text);
        // Show has just set the age to 0; the old age goes back in so that the message gets only
        // its remaining time.
        m_age = carried.age;
    } else if (m_shown.empty()) {
        SetAlpha(0.0f);
    }
}

void UiToast::OnDestroy() {
    *s_carried = IsShowing() ? Carried{m_shown, m_age} : Carried{};
    // Clears the callback only while this box is still the current one; a newer box's callback
    // must stay.
    if (Instance.Get() == this && m_saySaveFailures) *reward::s_onNotSaved = nullptr;
}

void UiToast::Say(const std::string& text) {
    if (UiToast* toast = Instance.Get()) {
        toast->Show(text);
    } else {
        Debug::LogWarning("No message box in this scene for: " + text);
    }
}

void UiToast::SayNoReward(bool answeredAtOnce) {
    const UiToast* toast = Instance.Get();
    if (!toast || !toast->m_sayNoReward) return;
    Say(answeredAtOnce ? c_noVideo : c_closedEarly);
}

bool UiToast::SayNotSaved(const std::string& text) {
    const UiToast* toast = Instance.Get();
    if (!toast || !toast->m_saySaveFailures) return false;
    Say(text);
    return true;
}

void UiToast::Show(const std::string& text) {
    Debug::Log("Message: " + text);
    m_shown = text;
    m_age = 0;
    m_aside = 0;
    SetText(m_text, text);
    SetAlpha(1.0f);
    // A new message starts from its home place.
    if (auto* rect = gameObject().GetComponent<RectTransform>(); rect && m_hasHome)
        rect->SetAnchoredPosition(m_home);
    Place();
}

void UiToast::StepAside(float seconds) {
    if (!IsShowing()) return;
    // A shorter request never cuts a longer one: with 2 s left, asking for 0.5 keeps 2.
    m_aside = std::max(m_aside, seconds);
    SetAlpha(0.0f);
}

void UiToast::Update() {
    if (m_shown.empty()) return;
    if (m_aside > 0) {
        // The age stands still while the box is aside, so the message later resumes with the time
        // it had left.
        m_aside -= Time::unscaledDeltaTime();
        return;
    }
    m_age += Time::unscaledDeltaTime();
    const float left = m_holdSeconds + m_fadeSeconds - m_age;
    // During the hold the ratio is above 1 and is clamped; with a 0.5 s fade and 0.25 s left it
    // gives 0.5.
    SetAlpha(std::clamp(left / std::max(m_fadeSeconds, 1e-3f), 0.0f, 1.0f));
    if (left <= 0) {
        m_shown.clear();
        return;
    }
    Place();  // buttons come and go while a message is up (the skip button, a card sliding in), the figure
              // and the finish move
}

void UiToast::Place() {
    auto* rect = gameObject().GetComponent<RectTransform>();
    if (!rect) return;
    if (!m_hasHome) {
        // Taken once, before the box is first moved; taking it again later would make a moved
        // place the new home and let the box drift.
        m_home = rect->anchoredPosition();
        m_hasHome = true;
    }
    clear_place::Place(*rect, m_home, m_placeStep, clear_place::KeepClear(gameObject().world()));
}

void UiToast::SetAlpha(float alpha) {
    CanvasGroup* group = gameObject().GetComponent<CanvasGroup>();
    if (!group) group = gameObject().AddComponent<CanvasGroup>();
    group->SetAlpha(alpha);
}

}  // namespace vx
