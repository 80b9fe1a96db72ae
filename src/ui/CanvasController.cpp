#include "ui/CanvasController.h"

#include <algorithm>
#include <string>

#include "core/BootHooks.h"
#include "core/CoreParam.h"
#include "core/RemoteData.h"
#include "core/Rewards.h"
#include "core/SaveData.h"
#include "engine/Engine.h"
#include "game/GameManager.h"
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

}  // namespace

ProcessStatic<bool> CanvasController::s_allLevelsDonePending{false};

std::string CanvasController::StarsLine() {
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

    if (*s_allLevelsDonePending) {
        *s_allLevelsDonePending = false;
        ShowAllLevelsDone();
    }
}

void CanvasController::HideAllMenu() {
    ShowMenu(m_menuMain, false);
    ShowMenu(m_menuComplete, false);
    ShowMenu(m_menuGameOver, false);
    ShowMenu(m_menuMessage, false);
    ShowMenu(m_menuShop, false);
}

void CanvasController::UpdateGroundState() {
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
    if (!m_isAllLevelsDoneShown) return;
    m_isAllLevelsDoneShown = false;
    if (GameObject* hunt = m_messageHunt.Get()) hunt->SetActive(false);
    ShowMenu(m_menuMain, true);
}

void CanvasController::OnClickSkipLevel() {
    GameManager* manager = Manager("skipping the level");
    if (!manager) return;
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
    m_isSkipVideoShowing = true;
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
