/*
 * Animates a hand and its trail through a repeating press, swipe and lift. Update turns the
 * round's age into progress, opacity and press, and Place puts those three on the widgets. The
 * fade after the first jump is kept apart on the hint object's own group, so the loop can go on
 * rewriting the opacity of hand and trail without undoing it.
 */
#include "ui/SwipeHandHint.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<SwipeHandHint>("SwipeHandHint")
                              .Field("m_hand", &SwipeHandHint::m_hand)
                              .Field("m_trail", &SwipeHandHint::m_trail)
                              .Field("m_from", &SwipeHandHint::m_from)
                              .Field("m_to", &SwipeHandHint::m_to)
                              .Field("m_roundSeconds", &SwipeHandHint::m_roundSeconds)
                              .Field("m_fadeSeconds", &SwipeHandHint::m_fadeSeconds)
                              .Field("m_fadeAfterFirstJump", &SwipeHandHint::m_fadeAfterFirstJump)
                              .Done();

constexpr float c_pressSeconds = 0.25f;
constexpr float c_swipeSeconds = 0.55f;
constexpr float c_liftSeconds = 0.3f;

float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Finds the object's group or adds one that takes no clicks. A group already set up in the scene
// keeps its own settings.
CanvasGroup& GroupOf(GameObject& go) {
    CanvasGroup* group = go.GetComponent<CanvasGroup>();
    if (!group) {
        group = go.AddComponent<CanvasGroup>();
        group->SetBlocksRaycasts(false);
        group->SetInteractable(false);
    }
    return *group;
}
}  // namespace

// Each enabling starts a fresh round with the fade undone; the hand is placed at zero opacity, so
// no leftover pose shows before the first Update.
void SwipeHandHint::OnEnable() {
    m_age = 0;
    m_fade = 1;
    GroupOf(gameObject()).SetAlpha(1.0f);
    Place(0.0f, 0.0f, 0.0f);
}

void SwipeHandHint::Update() {
    const float dt = Time::unscaledDeltaTime();
    const GameManager* manager = GameManager::Instance.Get();
    if (m_fadeAfterFirstJump && manager && manager->GetJumps() > 0 && m_fade > 0.0f) {
        // At the default 0.4 s, a frame of 0.1 s takes off a quarter. The floor keeps a zero
        // m_fadeSeconds from dividing by zero.
        m_fade = std::max(0.0f, m_fade - dt / std::max(m_fadeSeconds, 1e-3f));
        if (m_fade <= 0.0f) Debug::Log("Hint: faded");
    }
    GroupOf(gameObject()).SetAlpha(m_fade);

    // The round is never shorter than its three phases, 1.1 s together, so a small m_roundSeconds
    // costs only the pause. At 1.8 s the pause is 0.7 s, and an age of 1.81 wraps to 0.01.
    m_age = std::fmod(m_age + dt, std::max(m_roundSeconds, c_pressSeconds + c_swipeSeconds + c_liftSeconds));
    float progress = 0, alpha = 1, press = 0;
    if (m_age < c_pressSeconds) {
        const float t = m_age / c_pressSeconds;
        alpha = SmoothStep(t * 2.0f);
        press = SmoothStep(t);
    } else if (m_age < c_pressSeconds + c_swipeSeconds) {
        progress = SmoothStep((m_age - c_pressSeconds) / c_swipeSeconds);
        press = 1;
    } else if (m_age < c_pressSeconds + c_swipeSeconds + c_liftSeconds) {
        const float t = (m_age - c_pressSeconds - c_swipeSeconds) / c_liftSeconds;
        progress = 1;
        press = 1 - t;
        alpha = 1 - t;
    } else {
        progress = 1;
        alpha = 0;
    }
    Place(progress, alpha, press);
}

void SwipeHandHint::Place(float progress, float alpha, float press) {
    m_progress = progress;
    m_opacity = alpha;
    const Vec2 at = m_from + (m_to - m_from) * progress;
    if (GameObject* hand = m_hand.Get()) {
        if (auto* rect = hand->GetComponent<RectTransform>()) rect->SetAnchoredPosition(at);
        hand->transform().SetLocalScale(Vec3(1.0f - 0.12f * press, 1.0f - 0.12f * press, 1.0f));
        GroupOf(*hand).SetAlpha(alpha);
    }
    if (GameObject* trail = m_trail.Get()) {
        // A bar from the start of the swipe to the hand, turned along the swipe.
        const Vec2 d = at - m_from;
        // For the default swipe at full progress d is (340, 340): length about 481, bar centre
        // (470, 590), angle 45 degrees.
        const float length = glm::length(d);
        if (auto* rect = trail->GetComponent<RectTransform>()) {
            rect->SetAnchoredPosition((m_from + at) * 0.5f);
            rect->SetSizeDelta(Vec2(std::max(length, 1.0f), rect->sizeDelta().y));
        }
        trail->transform().SetLocalEulerAngles(Vec3(0.0f, 0.0f, std::atan2(d.y, d.x) * 57.29578f));
        GroupOf(*trail).SetAlpha(length > 1.0f ? alpha * 0.6f : 0.0f);
    }
}

}  // namespace vx
