#pragma once
// The coin balance shown in the corner of a level's menus: the saved "coins" plus the coins taken
// on this level so far, so that every coin picked up counts on screen at once. The saved part is
// read when the counter starts and then four times a second (the shop and the level-complete menu
// change it while the counter is on screen); the level's part every frame.
//
// Each coin taken pops the counter (`m_pop` grows to `c_popScale` and back, from its top-right
// corner, so that it grows away from the level title beside it) and sends a "+1" up from where
// the coin was on the screen, fading as it rises. A rise of the saved balance while the counter is
// up (the daily gift, a video's free coins) pops it too. The "+1" labels are kept under the counter
// and switched off when they have risen; the next coin reuses one that is off.

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"

namespace vx {

class GameObject;
class Text;

class CoinsCounter final : public Component {
public:
    static constexpr float c_refreshSeconds = 0.25f;
    static constexpr float c_popScale = 1.15f;
    /// How far (canvas units) and how long (seconds) a "+1" rises before it is gone.
    static constexpr float c_floatRise = 170.0f;
    static constexpr float c_floatSeconds = 0.9f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    Ref<Text> m_txtCoins;
    /// The widget that pops when a coin is taken (the counter's pill).
    Ref<GameObject> m_pop;

    /// Shows a "+1" rising from the screen point of `world` (a coin's position).
    void FloatFrom(const Vec3& world);

private:
    /// A "+1" that is not rising (switched off), made if every one is.
    GameObject* FreeLabel();
    void Refresh();
    void Show();
    void Pop();
    float m_sinceRefresh = 0;
    int m_saved = 0;
    int m_levelCoins = 0;
    std::vector<Ref<GameObject>> m_labels;
};

}  // namespace vx
