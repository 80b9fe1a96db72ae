#pragma once
// The level-complete screen. It offers the coins collected on the level in two ways: take them
// as they are (ButtonX1), or watch a rewarded video and take twice as many (ButtonX2); either way
// the player then goes on through the canvas root's next-level handler.
//
// The menu copies the level's coin count when it starts, which is the first time it is shown,
// at completion: the scene must keep it hidden until then. A video that is not watched to the end
// gives nothing and leaves the menu open with both buttons usable. The coins are banked once:
// after that the buttons do nothing more (the scene load that follows ends the menu).
// Main thread only.

#include "engine/Ref.h"
#include "ui/CanvasFunctions.h"

namespace vx {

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

private:
    void BankAndGoOn(int coins);

    bool m_isBanked = false;
    bool m_isVideoShowing = false;
};

}  // namespace vx
