#pragma once
// The on-device tuning panel: the scene's name, a live difficulty readout of the level run, and
// buttons that step the camera angle, the skin, the push factor and the backdrop, jump to the
// next or previous level and reset all progress. Every change is stored at once, so it holds for
// later levels and launches.
//
// The panel hangs off the canvas root but is not one of its menus: HideAllMenu leaves it alone.
// Whether it is open is process state (`m_isShowDev`): it stays open or closed across scene loads
// and starts closed in every run. The button that opens it is offered only with the start-up
// parameter m_showDevMenu (the --dev-menu option).
//
// Level changes from here load the scene directly: no analytics events, no advert, no change to
// the restart bookkeeping. Main thread only.

#include <string>

#include "engine/Component.h"
#include "engine/ProcessStatic.h"
#include "engine/Ref.h"

namespace vx {

class Text;

class MenuDev final : public Component {
public:
    /// The panel is open; kept across scene loads. Default false.
    static inline ProcessStatic<bool> m_isShowDev{false};

    void Start() override;
    void Update() override;

    void OnClickShowDevMenu();
    /// Back to level 1, through the level state manager.
    void OnClickReset();
    /// The camera's next angle preset ("cam_pos", 0 to 9).
    void OnClickChangeCamAngle();
    /// The player's next skin ("Skin").
    void OnClickChangeSkin();
    /// The push factor ("jump_power") up by 0.05, back to 1.0 above 1.5.
    void OnClickChangeJumoPower();
    /// The next backdrop variant ("env_type", 0 to 2), applied at once.
    void OnClickChangeEnv1111();
    void OnClickNextLevel();
    void OnClickPrevLevel();

    /// "DIF = 10 / J = 12 / T = 20": the value is jumps / whole seconds / 60 * 1000 in single
    /// precision, rounded; while no whole second of play has passed it reads 0.
    static std::string DifficultyText(int jumps, int seconds);
    static std::string PowerText(float jumpPower);

    Ref<Text> m_txtLevelName;
    Ref<Text> m_txtDiffuculty;
    Ref<Text> m_txtCamButton;
    Ref<Text> m_txtSkinButton;
    Ref<Text> m_txtJumpPowerButton;

private:
    void RefreshLabels();
};

}  // namespace vx
