#include "ui/UiToast.h"

#include <algorithm>
#include <vector>

#include "core/RewardSave.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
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
                              .Done();

bool Overlap(const Vec4& a, const Vec4& b) {
    return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

// The screen rectangles (pixels) of every button a finger can use now.
std::vector<Vec4> ButtonRects(const World& world) {
    std::vector<Vec4> rects;
    for (const Button* button : world.FindObjectsOfType<Button>()) {
        if (!button->IsInteractable()) continue;
        if (const auto* rect = button->gameObject().GetComponent<RectTransform>())
            rects.push_back(rect->ScreenRect());
    }
    return rects;
}
// The screen rectangle (pixels) of the canvas that `object` is on.
Vec4 ScreenOf(const GameObject& object) {
    const Transform* root = &object.transform();
    while (root->parent())
        root = root->parent();
    UiFrame frame;
    if (!RectTransform::FrameOf(root->gameObject(), frame)) return Vec4(-1e9f, -1e9f, 1e9f, 1e9f);
    const auto corners = frame.ScreenCorners();
    return Vec4(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
}
}  // namespace

void UiToast::Awake() {
    Instance = this;
    if (m_saySaveFailures) *reward::s_onNotSaved = [] { SayNotSaved(c_notSaved); };
    const Carried carried = *s_carried;
    if (!carried.text.empty() && carried.age < m_holdSeconds + m_fadeSeconds) {
        Show(carried.text);
        m_age = carried.age;
    } else if (m_shown.empty()) {
        SetAlpha(0.0f);
    }
}

void UiToast::OnDestroy() {
    *s_carried = IsShowing() ? Carried{m_shown, m_age} : Carried{};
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
    SetText(m_text, text);
    SetAlpha(1.0f);
    Place();
}

void UiToast::Update() {
    if (m_shown.empty()) return;
    m_age += Time::unscaledDeltaTime();
    const float left = m_holdSeconds + m_fadeSeconds - m_age;
    SetAlpha(std::clamp(left / std::max(m_fadeSeconds, 1e-3f), 0.0f, 1.0f));
    if (left <= 0) {
        m_shown.clear();
        return;
    }
    Place();  // buttons come and go while a message is up (the skip button, a card sliding in)
}

void UiToast::Place() {
    auto* rect = gameObject().GetComponent<RectTransform>();
    if (!rect) return;
    if (!m_hasHome) {
        m_home = rect->anchoredPosition();
        m_hasHome = true;
    }
    const std::vector<Vec4> buttons = ButtonRects(gameObject().world());
    const Vec4 screen = ScreenOf(gameObject());
    const auto clear = [&] {
        const Vec4 me = rect->ScreenRect();
        const bool onScreen = me.y >= screen.y && me.w <= screen.w;
        return onScreen &&
               std::none_of(buttons.begin(), buttons.end(), [&](const Vec4& b) { return Overlap(me, b); });
    };
    if (rect->anchoredPosition() == m_home && clear()) return;
    // The nearest clear place, below the home place first (the top of the screen holds the HUD).
    const float step = std::max(m_placeStep, 1.0f);
    for (int i = 0; i <= 40; ++i) {
        const float offset = static_cast<float>((i + 1) / 2) * step * (i % 2 == 1 ? -1.0f : 1.0f);
        rect->SetAnchoredPosition(m_home + Vec2(0.0f, offset));
        if (clear()) return;
    }
    rect->SetAnchoredPosition(m_home);  // nowhere is clear: the home place, as laid out
}

void UiToast::SetAlpha(float alpha) {
    CanvasGroup* group = gameObject().GetComponent<CanvasGroup>();
    if (!group) group = gameObject().AddComponent<CanvasGroup>();
    group->SetAlpha(alpha);
}

}  // namespace vx
