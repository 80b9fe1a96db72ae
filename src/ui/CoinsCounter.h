#pragma once
// The coin balance shown in the corner of a level's menus: the saved "coins" in decimal, read
// when the counter starts and then four times a second (the shop and the level-complete menu
// change it while the counter is on screen).

#include "engine/Component.h"
#include "engine/Ref.h"

namespace vx {

class Text;

class CoinsCounter final : public Component {
public:
    static constexpr float c_refreshSeconds = 0.25f;

    void OnEnable() override;
    void Update() override;

    Ref<Text> m_txtCoins;

private:
    void Refresh();
    float m_sinceRefresh = 0;
};

}  // namespace vx
