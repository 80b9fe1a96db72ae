#pragma once
// The user-interface root of a level scene. It owns the screen-space menus and switches between
// them as the level run goes on, writes the level's title texts, and routes the buttons of the
// main and in-game menus to the level state manager.
//
//   scene start   only the main menu is shown (the in-game and developer menus keep what the
//                 scene gives them); a once-a-second tick starts one second later
//   play          the in-game menu replaces the main menu, the level run starts
//   finish        the tick stops, the in-game menu closes, the level-complete menu opens
//
// The main, level-complete, game-over, message and shop menus are hidden together whenever one
// menu is shown; the in-game menu is switched only by play and finish, the developer menu only by
// its own button. Every button handler is registered by name, so buttons in the scene files and
// the script's "press" line reach them.
//
// Skipping a level is free when adverts are off ("is_use_ads"), otherwise it costs a rewarded
// video watched to the end. On the last level of the scene list both next and skip reset the
// progress at once (the saved level is 1 before anything else happens); level 1 then opens with
// the message menu, which says that every level is done and what comes next (the star hunt, with
// the stars so far), and its button leaves the message for level 1's main menu. Main thread only.

#include <string>

#include "engine/ProcessStatic.h"
#include "engine/Ref.h"
#include "game/GameHooks.h"

namespace vx {

class GameObject;
class Text;
class CanvasFunctions;
class MenuMain;
class MenuInGame;
class MenuGameOver;
class MenuComplete;
class MenuMessage;
class MenuDev;
class GameManager;

class CanvasController final : public CanvasControllerApi {
public:
    /// The root of the current scene; absent once its scene is unloaded.
    static inline Ref<CanvasController> Instance;

    CanvasController() { Instance = this; }

    void Awake() override;
    void Start() override;

    /// Hides the main, level-complete, game-over, message and shop menus, in this order.
    void HideAllMenu();
    /// Passes the level state's grounded flag to the in-game menu (the once-a-second tick).
    void UpdateGroundState();
    void OnClickPlay();
    void OnClickRestart();
    /// On the last level back to level 1, otherwise on to the saved level.
    void OnClickNextLevel();
    void OnClickSkipLevel();
    void OnLevelCompleted() override;
    /// The trace's view of the screen: "texts", each text up (the level's hint, the message box,
    /// the swipe cues) and "buttons", each button a touch would reach, with their drawn bounds
    /// `view` [x0, y0, x1, y1] from 0 to 1 of the screen, origin bottom left.
    void DescribeScreen(OrderedJson& fields) const override;
    /// The message menu's button: closes it (after the last level, back to level 1's main menu).
    void OnClickMessageOk();
    /// Called by the shop after every refresh; nothing to do here.
    void UpdateData() {}

    Ref<GameObject> m_devMenuButton;
    Ref<MenuDev> m_devMenu;
    Ref<MenuMain> m_menuMain;
    Ref<MenuInGame> m_menuInGame;
    Ref<MenuGameOver> m_menuGameOver;
    Ref<MenuComplete> m_menuComplete;
    Ref<MenuMessage> m_menuMessage;
    /// The skin shop (a MenuShop).
    Ref<CanvasFunctions> m_menuShop;
    Ref<Text> m_txtLevelStart;
    Ref<Text> m_txtLevelFinish;
    /// The message menu's text and its button's label.
    Ref<Text> m_txtMessage;
    Ref<Text> m_txtMessageButton;
    /// After the last level: what comes next, under the message, and the stars so far ("STARS 47 /
    /// 90"), both in a group of the message card shown only then (absent in scenes without it).
    Ref<GameObject> m_messageHunt;
    Ref<Text> m_txtMessageNext;
    Ref<Text> m_txtMessageStars;
    /// The saved level is the last scene of the list; set when the scene starts.
    bool m_isLastLevel = false;

    static constexpr const char* c_allLevelsDone = "YOU FINISHED\nEVERY LEVEL!";
    static constexpr const char* c_backToLevelOne = "LEVEL 1";
    static constexpr const char* c_starHunt = "NOW HUNT THE STARS!\nGET 3 STARS ON EVERY LEVEL";

    /// "STARS 47 / 90": the stars earned over every level of the game, out of all there are.
    static std::string StarsLine();

private:
    void LeaveTheLastLevel(GameManager& manager);
    void ShowAllLevelsDone();

    /// Set when the last level is left; the next scene (level 1) opens with the message.
    static ProcessStatic<bool> s_allLevelsDonePending;
    /// After the last level: the message that every level is done is up.
    bool m_isAllLevelsDoneShown = false;
    /// A rewarded video for a skip is running; further skip presses wait for its answer.
    bool m_isSkipVideoShowing = false;
};

}  // namespace vx
