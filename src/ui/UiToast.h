#pragma once
// A short message that appears over the menus for a moment and fades away ("YOUR REWARD COULD NOT
// BE SAVED", the rival's arrival, a skin unlocked). It never takes touches, and it never covers
// a button, the figure or the finish gate: it comes up at its home place or, when one of them is
// there (the skip button, a shop slot, the promotion window's, the finish coming into view), at
// the nearest place below or above it that is clear of them all (ClearPlace).
//
// A message outlives a scene load: the next scene's message box goes on showing it for the rest
// of its time, so that a message said just before a level is left is still read.
//
// Two kinds of message are switches of this component (off by default, on in the shipped canvas):
// `m_sayNoReward`, a rewarded video that gave nothing says why; `m_saySaveFailures`, a reward
// whose save failed says so.
//
// The component sits on the message's holder (a pill with a group opacity) under the canvas;
// `m_text` is its label. The holder is shown while a message is up.

#include <string>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/ProcessStatic.h"
#include "engine/Ref.h"

namespace vx {

class Text;

class UiToast final : public Component {
public:
    static inline Ref<UiToast> Instance;

    Ref<Text> m_text;
    /// Seconds a message stays at full strength, then the seconds it takes to fade.
    float m_holdSeconds = 2.2f;
    float m_fadeSeconds = 0.4f;
    /// A rewarded video that gave nothing says so ("NO REWARD: ..."); otherwise nothing is said.
    bool m_sayNoReward = false;
    /// A reward whose save failed says so (`c_notSaved`).
    bool m_saySaveFailures = false;
    /// How far the message moves per try when its place is taken by a button, canvas units.
    float m_placeStep = 60.0f;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    /// Shows `text` now (replacing any message up), on the current scene's toast if there is one.
    static void Say(const std::string& text);
    void Show(const std::string& text);
    const std::string& current() const { return m_shown; }
    bool IsShowing() const { return m_age < m_holdSeconds + m_fadeSeconds && !m_shown.empty(); }

    /// What a rewarded video's caller says when the video gave nothing: `answeredAtOnce` when
    /// the answer came in the frame of the request (no video could be shown). Nothing unless the
    /// scene's message box has `m_sayNoReward`.
    static void SayNoReward(bool answeredAtOnce);
    static constexpr const char* c_closedEarly = "NO REWARD: THE VIDEO WAS CLOSED EARLY";
    static constexpr const char* c_noVideo = "NO VIDEO RIGHT NOW, TRY AGAIN LATER";
    static constexpr const char* c_notSaved = "YOUR REWARD COULD NOT BE SAVED";
    static constexpr const char* c_notSavedTryAgain = "NOT SAVED, TRY AGAIN";

    /// What a failed save says (`text`), when the scene's message box has `m_saySaveFailures`;
    /// true when it was said.
    static bool SayNotSaved(const std::string& text);

    /// Steps aside for `seconds` of real time: the message is hidden and its time stands still,
    /// then it comes back for the rest of its time (a swipe cue takes its place meanwhile).
    void StepAside(float seconds);

    /// Keeps the message where it is while that is clear, or moves it to the nearest clear place.
    void Place();

private:
    void SetAlpha(float alpha);
    std::string m_shown;
    float m_age = 0;
    float m_aside = 0;  // seconds left of a step aside
    Vec2 m_home{0.0f};
    bool m_hasHome = false;

    /// The message up when the last scene was left, and how long it had been up.
    struct Carried {
        std::string text;
        float age = 0;
    };
    static inline ProcessStatic<Carried> s_carried{};
};

}  // namespace vx
