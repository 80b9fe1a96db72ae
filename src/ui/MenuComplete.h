#pragma once
// The level-complete screen. It offers the coins collected on the level in two ways: take them
// as they are (ButtonX1), or watch a rewarded video and take twice as many (ButtonX2); either way
// the player then goes on through the canvas root's next-level handler.
//
// The menu copies the level's coin count when it starts, which is the first time it is shown,
// at completion: the scene must keep it hidden until then. A video that is not watched to the end
// gives nothing and leaves the menu open with both buttons usable. The coins are banked once:
// after that the buttons do nothing more (the scene load that follows ends the menu).
//
// The menu opens at completion, but its card (`m_card`, holding the buttons) waits below the
// screen for `m_cardDelay` seconds and then slides in, and the dimming (`m_dim`) fades in just
// before it: the figure's celebration, the camera's glide and a burst of confetti are seen first.
// A video that gave nothing says so in a short message.
//
// With `m_showRewards` on (the shipped card turns it on) and a CompleteRewards component beside the
// menu, the card also shows the run's stars and bonuses, and both buttons pay the whole reward of
// ui/CompleteRewards.h (the video twice of it); otherwise they pay the coins alone. Main thread
// only.

#include "engine/Ref.h"
#include "ui/CanvasFunctions.h"

namespace vx {

class CompleteRewards;
class GameObject;
class Text;

class MenuComplete final : public CanvasFunctions {
public:
    void Start() override;

    /// Banks the level's coins and goes on to the next level.
    void ButtonX1();
    /// Shows a rewarded video; watched to the end, banks twice the coins and goes on.
    void ButtonX2();

    Ref<GameObject> m_btnX1;
    Ref<GameObject> m_btnX2;
    Ref<Text> m_txtX1;
    Ref<Text> m_txtX2;
    /// The coins collected on this level, copied from the level state.
    int m_coins = 0;
    /// The card that comes in late, and the full-screen dimming behind it.
    Ref<GameObject> m_card;
    Ref<GameObject> m_dim;
    /// Seconds from the menu's opening to the card's entry.
    float m_cardDelay = 1.0f;
    /// The card shows the run's stars and pays its bonuses (through the CompleteRewards component
    /// on the menu's object). Default off: the card pays the coins alone.
    bool m_showRewards = false;

    /// How far below its place the card waits, canvas units; how long it takes to slide in.
    static constexpr float c_cardDrop = 1500.0f;
    static constexpr float c_cardSlideSeconds = 0.35f;

private:
    /// Banks `multiplier` × the reward; goes on once it is saved.
    void BankAndGoOn(int multiplier);
    void BringInCard();

    /// The rewards of the run, when shown.
    Ref<CompleteRewards> m_rewards;
    bool m_isBanked = false;
    bool m_isVideoShowing = false;
};

}  // namespace vx
