#pragma once
// The main menu's star total, "12 / 90": the best stars of every level of the game summed, out
// of three per level. Written whenever the menu shows.

#include "engine/Component.h"
#include "engine/Ref.h"

namespace vx {

class Text;

class MenuStarTotal final : public Component {
public:
    void OnEnable() override { Refresh(); }
    void Refresh();

    Ref<Text> m_txtStars;
};

}  // namespace vx
