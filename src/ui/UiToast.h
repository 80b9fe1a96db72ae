#pragma once
// A short message that appears over the menus for a moment and fades away: "no reward" after a
// rewarded video that was not watched to the end, and the like. It never takes touches, so it
// cannot block a button beneath it.
//
// The component sits on the message's holder (a pill with a group opacity) under the canvas;
// `m_text` is its label. The holder is shown while a message is up.

#include <string>

#include "engine/Component.h"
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

    void Awake() override;
    void Update() override;

    /// Shows `text` now (replacing any message up), on the current scene's toast if there is one.
    static void Say(const std::string& text);
    void Show(const std::string& text);
    const std::string& current() const { return m_shown; }
    bool IsShowing() const { return m_age < m_holdSeconds + m_fadeSeconds && !m_shown.empty(); }

    /// What a rewarded video's caller says when the video gave nothing: `answeredAtOnce` when
    /// the answer came in the frame of the request (no video could be shown).
    static void SayNoReward(bool answeredAtOnce);
    static constexpr const char* c_closedEarly = "NO REWARD: THE VIDEO WAS CLOSED EARLY";
    static constexpr const char* c_noVideo = "NO VIDEO RIGHT NOW, TRY AGAIN LATER";

private:
    void SetAlpha(float alpha);
    std::string m_shown;
    float m_age = 0;
};

}  // namespace vx
