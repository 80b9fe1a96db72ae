/*
 * Drives the menus of one level scene. Start puts up the main menu, writes the level titles and
 * starts the grounded tick; after that the button handlers and OnLevelCompleted swap menus and
 * hand the work to GameManager. Leaving the last level spans two scenes: LeaveTheLastLevel raises
 * a process-wide flag, and the next scene's Start consumes it to show the closing message.
 * DescribeScreen stands apart: it changes no menu and reports as JSON what is drawn right now.
 */
#include "ui/CanvasController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/BootHooks.h"
#include "core/CoreParam.h"
#include "core/RemoteData.h"
#include "core/Rewards.h"
#include "core/SaveData.h"
#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiScene.h"
#include "game/GameManager.h"
#include "game/LevelTutorController.h"
#include "platform/LaunchFlags.h"
#include "services/AdsNetwork.h"
#include "ui/MenuComplete.h"
#include "ui/MenuDev.h"
#include "ui/MenuGameOver.h"
#include "ui/MenuInGame.h"
#include "ui/MenuMain.h"
#include "ui/MenuMessage.h"
#include "ui/SoundSwitch.h"
#include "ui/UiText.h"
#include "ui/UiToast.h"

namespace vx {

namespace {
// The strings are the link between scene data and these members, so a member can be renamed
// freely, but its string cannot without changing the scenes that use it.
const bool s_registered = Registry::Type<CanvasController>("CanvasController")
                              .Field("m_devMenuButton", &CanvasController::m_devMenuButton)
                              .Field("m_devMenu", &CanvasController::m_devMenu)
                              .Field("m_menuMain", &CanvasController::m_menuMain)
                              .Field("m_menuInGame", &CanvasController::m_menuInGame)
                              .Field("m_menuGameOver", &CanvasController::m_menuGameOver)
                              .Field("m_menuComplete", &CanvasController::m_menuComplete)
                              .Field("m_menuMessage", &CanvasController::m_menuMessage)
                              .Field("m_menuShop", &CanvasController::m_menuShop)
                              .Field("m_txtLevelStart", &CanvasController::m_txtLevelStart)
                              .Field("m_txtLevelFinish", &CanvasController::m_txtLevelFinish)
                              .Field("m_txtMessage", &CanvasController::m_txtMessage)
                              .Field("m_txtMessageButton", &CanvasController::m_txtMessageButton)
                              .Field("m_messageHunt", &CanvasController::m_messageHunt)
                              .Field("m_txtMessageNext", &CanvasController::m_txtMessageNext)
                              .Field("m_txtMessageStars", &CanvasController::m_txtMessageStars)
                              .Handler("HideAllMenu", &CanvasController::HideAllMenu)
                              .Handler("UpdateGroundState", &CanvasController::UpdateGroundState)
                              .Handler("OnClickPlay", &CanvasController::OnClickPlay)
                              .Handler("OnClickRestart", &CanvasController::OnClickRestart)
                              .Handler("OnClickNextLevel", &CanvasController::OnClickNextLevel)
                              .Handler("OnClickSkipLevel", &CanvasController::OnClickSkipLevel)
                              .Handler("OnLevelCompleted", &CanvasController::OnLevelCompleted)
                              .Handler("OnClickMessageOk", &CanvasController::OnClickMessageOk)
                              .Handler("UpdateData", &CanvasController::UpdateData)
                              .Done();

// Start passes this name to InvokeRepeating and OnLevelCompleted passes it to CancelInvoke; they
// must match, or the tick would run on after the finish.
constexpr const char* c_tickName = "UpdateGroundState";

template <class M>
void ShowMenu(const Ref<M>& menu, bool isShow) {
    if (M* m = menu.Get()) m->Show(isShow);
}

// The level state manager of the scene; its absence is a broken scene, said once per call.
GameManager* Manager(const char* action) {
    GameManager* manager = GameManager::Instance.Get();
    if (!manager)
        Debug::LogWarning(std::string("CanvasController: the scene has no GameManager for ") + action);
    return manager;
}

bool Below(const GameObject& object, const GameObject& root) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

// The screen bounds, 0 to 1, of what is drawn of `root` and below it; null when nothing of it is
// drawn (hidden, or faded out).
OrderedJson DrawnView(const UiScene& scene, const GameObject& root) {
    bool any = false;
    Vec4 b(0.0f);
    for (const UiScene::Node& node : scene.nodes()) {
        if (node.group.alpha <= 0.0f || !Below(*node.object, root)) continue;
        for (const Vec2& p : node.drawFrame.ScreenCorners()) {
            // The first corner seeds the box as a single point; starting from the zero vector
            // instead would stretch the result to the screen's origin.
            b = any ? Vec4(std::min(b.x, p.x), std::min(b.y, p.y), std::max(b.z, p.x), std::max(b.w, p.y))
                    : Vec4(p, p);
            any = true;
        }
    }
    if (!any) return nullptr;
    const double w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
    // Four decimals are kept: x = 333 on a screen 1080 wide is 0.30833..., stored as 0.3083.
    auto round = [](double v) { return std::round(v * 1e4) / 1e4; };
    return OrderedJson::array({round(b.x / w), round(b.y / h), round(b.z / w), round(b.w / h)});
}

}  // namespace

ProcessStatic<bool> CanvasController::s_allLevelsDonePending{false};

void CanvasController::DescribeScreen(OrderedJson& fields) const {
    App* app = App::Current();
    if (!app) return;
    const UiScene scene = UiScene::Collect(app->world());
    OrderedJson texts = OrderedJson::array();
    // A text drawn as one piece (a pill with its label) gives one entry; a holder of separate
    // pieces (the first level's line and its swiping hand) one per piece.
    auto text = [&](const char* name, const GameObject* root) {
        if (!root || !root->activeInHierarchy()) return;
        const bool onePiece = std::any_of(scene.nodes().begin(), scene.nodes().end(),
                                          [&](const UiScene::Node& n) { return n.object == root; });
        std::vector<const GameObject*> pieces;
        if (onePiece) {
            pieces.push_back(root);
        } else {
            // Only direct children become pieces, since DrawnView already takes in whatever lies
            // deeper; GetChild's null past the last child ends the loop.
            for (int i = 0; const Transform* child = root->transform().GetChild(i); ++i)
                pieces.push_back(&child->gameObject());
        }
        for (const GameObject* piece : pieces) {
            OrderedJson view = DrawnView(scene, *piece);
            if (!view.is_null()) texts.push_back({{"name", name}, {"view", std::move(view)}});
        }
    };
    if (const LevelTutorController* tutor = LevelTutorController::Instance.Get())
        text("hint", tutor->m_text.Get());
    if (const UiToast* toast = UiToast::Instance.Get(); toast && toast->IsShowing())
        text("message", &toast->gameObject());
    if (const MenuInGame* menu = m_menuInGame.Get()) {
        text("air_cue", menu->m_airCue.Get());
        text("slow_cue", menu->m_slowCue.Get());
    }
    OrderedJson buttons = OrderedJson::array();
    for (const Button* button : app->world().FindObjectsOfType<Button>()) {
        if (!button->IsInteractable()) continue;
        OrderedJson view = DrawnView(scene, button->gameObject());
        if (!view.is_null())
            buttons.push_back({{"name", button->gameObject().name()}, {"view", std::move(view)}});
    }
    fields["texts"] = std::move(texts);
    fields["buttons"] = std::move(buttons);
}

std::string CanvasController::StarsLine() {
    // One entry of the scene list is not counted as a level: 31 scenes make 30 levels, and at
    // three stars each the line ends in 90. The lower limit keeps an empty list from giving -1.
    const int levels = std::max(0, SceneManager::sceneCount() - 1);
    return "STARS " + std::to_string(Rewards::StarTotal(levels)) + " / " +
           std::to_string(levels * Rewards::c_maxStars);
}

void CanvasController::Awake() {
    Instance = this;
    CanvasControllerApi::Instance = this;
    // The automatic play presses the same buttons a player would.
    AutoPlayHooks::pressPlay = [] {
        if (CanvasController* root = Instance.Get()) root->OnClickPlay();
    };
    AutoPlayHooks::pressNext = [] {
        if (CanvasController* root = Instance.Get()) root->OnClickNextLevel();
    };
}

void CanvasController::Start() {
    HideAllMenu();
    // With 31 scenes the last level is 30. The answer is fixed here for the scene's whole life, so
    // next and skip go by the level saved at the start even if the saved level changes during the
    // run.
    m_isLastLevel = SaveData::Level() == SceneManager::sceneCount() - 1;
    ShowMenu(m_menuMain, true);
    InvokeRepeating(
        c_tickName, [this] { UpdateGroundState(); }, 1.0f, 1.0f);

    const int level = SaveData::Level();
    SetText(m_txtLevelStart, "LEVEL " + std::to_string(level));
    SetText(m_txtLevelFinish, "LEVEL " + std::to_string(level) + " \n COMPLETED");

    // Without start-up parameters in the scene, the command line's switch still counts.
    const CoreParam* param = CoreParam::Instance();
    const bool offerDevMenu = param ? param->m_showDevMenu : LaunchFlags::Current().devMenu;
    if (GameObject* button = m_devMenuButton.Get()) button->SetActive(offerDevMenu);
    if (MenuDev* dev = m_devMenu.Get()) dev->gameObject().SetActive(*MenuDev::m_isShowDev);

    SoundSwitch::ApplySaved();

    // Must come after the main menu is shown: Show(true) hides the other menus, so in the reverse
    // order the main menu would close the message. The flag is cleared first, so the message comes
    // up once for each time the last level is left.
    if (*s_allLevelsDonePending) {
        *s_allLevelsDonePending = false;
        ShowAllLevelsDone();
    }
}

// Show(true) of a menu calls back into this method, so it may only hide; showing a menu here would
// recurse. The in-game menu is left out, which is why OnLevelCompleted closes it itself.
void CanvasController::HideAllMenu() {
    ShowMenu(m_menuMain, false);
    ShowMenu(m_menuComplete, false);
    ShowMenu(m_menuGameOver, false);
    ShowMenu(m_menuMessage, false);
    ShowMenu(m_menuShop, false);
}

void CanvasController::UpdateGroundState() {
    // Read directly and not through Manager, which would log a warning on every tick in a scene
    // without a GameManager.
    const GameManager* manager = GameManager::Instance.Get();
    if (MenuInGame* menu = m_menuInGame.Get(); menu && manager)
        menu->UpdateGroundState(manager->GetIsGrounded());
}

void CanvasController::OnClickPlay() {
    ShowMenu(m_menuInGame, true);
    if (GameManager* manager = Manager("play")) manager->Play();
}

void CanvasController::OnClickRestart() {
    if (GameManager* manager = Manager("restart")) manager->Restart();
}

void CanvasController::OnClickNextLevel() {
    GameManager* manager = Manager("the next level");
    // Returning here, before the last-level branch, keeps the pending message from being raised
    // when no reset can follow.
    if (!manager) return;
    if (m_isLastLevel) {
        LeaveTheLastLevel(*manager);
    } else {
        manager->NextLevel(false);
    }
}

void CanvasController::LeaveTheLastLevel(GameManager& manager) {
    // Back to level 1 at once, so that a quit from here on finds level 1 saved; the message that
    // every level is done waits for level 1's scene.
    *s_allLevelsDonePending = true;
    manager.RESET();
}

void CanvasController::ShowAllLevelsDone() {
    m_isAllLevelsDoneShown = true;
    SetText(m_txtMessage, c_allLevelsDone);
    SetText(m_txtMessageButton, c_backToLevelOne);
    SetText(m_txtMessageNext, c_starHunt);
    SetText(m_txtMessageStars, StarsLine());
    if (GameObject* hunt = m_messageHunt.Get()) hunt->SetActive(true);
    ShowMenu(m_menuMessage, true);
}

void CanvasController::OnClickMessageOk() {
    ShowMenu(m_menuMessage, false);
    // Any other message just closes; the steps below undo what ShowAllLevelsDone set up, so that a
    // later message shows no star hunt.
    if (!m_isAllLevelsDoneShown) return;
    m_isAllLevelsDoneShown = false;
    if (GameObject* hunt = m_messageHunt.Get()) hunt->SetActive(false);
    ShowMenu(m_menuMain, true);
}

void CanvasController::OnClickSkipLevel() {
    GameManager* manager = Manager("skipping the level");
    if (!manager) return;
    // Checked before adverts, so skipping the last level never costs a video.
    if (m_isLastLevel) {
        LeaveTheLastLevel(*manager);
        return;
    }
    if (!RemoteData::IsUseAds()) {
        manager->SkipLevel();
        return;
    }
    // One video at a time: the advert service keeps a single result, which a second request
    // would share, skipping twice.
    if (m_isSkipVideoShowing) return;
    // Set before the request, because the answer may come inside StartRoutine; the callback clears
    // it first thing, on either outcome, so that a later press can ask again.
    m_isSkipVideoShowing = true;
    // The frame of the press lets the callback tell an answer given at once from one after a wait,
    // and SayNoReward is told which it was.
    const long long asked = Time::frameCount();
    const uint64_t routine =
        StartRoutine(AdsNetwork::ShowVideoAds(ShowType::Rewarded, [this, asked](bool isWatched) {
            m_isSkipVideoShowing = false;
            Debug::Log("CLICK");
            if (!isWatched) {
                UiToast::SayNoReward(Time::frameCount() == asked);
                return;
            }
            Debug::Log("Skip");
            // The manager is looked up again because frames may have passed since the press; the
            // pointer found then is not kept across the video.
            if (GameManager* current = Manager("skipping the level")) current->SkipLevel();
        }));
    if (routine == 0) m_isSkipVideoShowing = false;  // answered at once, or never started
}

void CanvasController::OnLevelCompleted() {
    CancelInvoke(c_tickName);
    ShowMenu(m_menuInGame, false);
    ShowMenu(m_menuComplete, true);
}

}  // namespace vx
