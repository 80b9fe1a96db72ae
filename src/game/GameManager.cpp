/*
 * Runs one level from waiting through play to completion and decides which scene loads next. Start
 * leaves the run waiting, Play releases the figures and lets the clock run, and SetLevelCompleted
 * ends the run and saves the level to follow. Scene loads take their number from the saved level,
 * so progress has to be changed before a load is asked for. The restart count and flag are left
 * alone by Start, so that Restart can hand them to the next scene's analytics. Awake connects the
 * trace, sound and auto-play hooks to the current manager.
 */
#include "game/GameManager.h"

#include <cmath>

#include "audio_fx/SoundController.h"
#include "core/BootHooks.h"
#include "core/SaveData.h"
#include "core/StoreCommit.h"
#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "game/FinishController.h"
#include "game/GameHooks.h"
#include "game/LevelTutorController.h"
#include "game/StartChar.h"
#include "services/AdsNetwork.h"
#include "services/AnalyticsEvents.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<GameManager>("GameManager")
                              .Handler("Play", &GameManager::Play)
                              .Handler("Jump", &GameManager::Jump)
                              .Handler("AddCoin", &GameManager::AddCoin)
                              .Handler("SetLevelCompleted", &GameManager::SetLevelCompleted)
                              .Handler("NextLevel", &GameManager::NextLevel)
                              .Handler("SkipLevel", &GameManager::SkipLevel)
                              .Handler("Restart", &GameManager::Restart)
                              .Handler("RESET", &GameManager::RESET)
                              .Handler("ResetLevelParam", &GameManager::ResetLevelParam)
                              .Handler("LoadLevel", &GameManager::LoadLevel)
                              .Done();

OrderedJson Triple(const Vec3& v) {
    return OrderedJson::array({v.x, v.y, v.z});
}

// Where the drawn pieces under `root` (the player's figure, the finish gate) show in the picture
// of the level's camera, as that frame draws it: [x0, y0, x1, y1] from 0 to 1, origin bottom left; null when
// it cannot be told (no figure, camera or renderer).
OrderedJson ViewOf(const Transform* root, const CameraControllerApi* camera) {
    const RenderModule* render = RenderModule::Current();
    const Camera* view = camera ? camera->gameObject().GetComponent<Camera>() : nullptr;
    if (!render || !view || !root) return nullptr;
    const std::optional<Vec4> bounds = render->ViewBounds(*view, *root);
    if (!bounds) return nullptr;
    // Four decimals: a tenth of a pixel on the reference screen.
    auto round = [](float v) { return std::round(static_cast<double>(v) * 1e4) / 1e4; };
    // Rounded in double so the trace stays short: 0.123456 becomes 1234.56, then 1235, then
    // 0.1235.
    return OrderedJson::array({round(bounds->x), round(bounds->y), round(bounds->z), round(bounds->w)});
}

// The trace's twice-a-second snapshot of the level run; none outside a level scene.
bool Snapshot(OrderedJson& fields) {
    const GameManager* manager = GameManager::Instance.Get();
    if (!manager) return false;
    // Completion is tested first because SetLevelCompleted also sets the waiting flag; the other
    // way round a finished run would read as "waiting".
    const char* state = manager->IsLevelCompleted() ? "completed"
                        : manager->IsWaiting()      ? "waiting"
                                                    : "playing";
    const PlayerControllerApi* player = PlayerControllerApi::Instance.Get();
    const CameraControllerApi* camera = CameraControllerApi::Instance.Get();
    fields["state"] = state;
    fields["level"] = manager->GetLevelNum();
    fields["jumps"] = manager->GetJumps();
    fields["coins"] = manager->GetCoins();
    fields["time"] = static_cast<double>(manager->m_levelTime);
    fields["grounded"] = manager->GetIsGrounded();
    fields["pelvis"] = player ? Triple(player->PelvisPosition()) : OrderedJson(nullptr);
    fields["camera"] = camera ? Triple(camera->transform().position()) : OrderedJson(nullptr);
    fields["figure_view"] = ViewOf(player ? &player->transform() : nullptr, camera);
    // A scene may have no finish, which gives a null view; with several, the first one found is
    // reported.
    const auto finishes = App::Current() ? App::Current()->world().FindObjectsOfType<FinishController>()
                                         : std::vector<FinishController*>{};
    fields["finish_view"] = ViewOf(finishes.empty() ? nullptr : &finishes.front()->transform(), camera);
    if (const CanvasControllerApi* canvas = CanvasControllerApi::Instance.Get())
        canvas->DescribeScreen(fields);
    return true;
}

void AutoShowInterstitial(int level) {
    if (GameHooks::autoShowInterstitial) {
        GameHooks::autoShowInterstitial(level);
    } else {
        AdsNetwork::AutoShowInterstatialAds(level);
    }
}
}  // namespace

void GameManager::Awake() {
    Instance = this;
    if (App* app = App::Current()) app->trace().SetSnapshotProvider(Snapshot);
    // The hooks set here capture nothing and look up Instance on each call, so they keep no
    // pointer to a manager whose scene has been unloaded. Without a manager the figure reads as
    // grounded, and the auto-play calls do nothing.
    SoundController::SetGroundedReader([] {
        GameManager* manager = Instance.Get();
        return manager ? manager->GetIsGrounded() : true;
    });
    AutoPlayHooks::jump = [](int way) {
        if (GameManager* manager = Instance.Get()) manager->Jump(way);
    };
    AutoPlayHooks::completeLevel = [] {
        if (GameManager* manager = Instance.Get()) manager->SetLevelCompleted();
    };
}

void GameManager::Start() {
    m_jumps = 0;
    m_coins = 0;
    m_levelTime = 0;
    m_isWainting = true;
    AnalyticsEvents::LevelLoad(*m_isLevelRestartded);
}

void GameManager::Update() {
    // The clock runs only between Play and completion, so time spent in the start menu or after
    // the finish is not counted.
    if (!m_isLevelCompleted && !m_isWainting) m_levelTime += Time::deltaTime();
}

void GameManager::Play() {
    // A completed level stays completed: the run is over until a scene load.
    if (m_isLevelCompleted) {
        Debug::LogWarning("GameManager: Play after the level was completed is ignored");
        return;
    }
    if (PlayerControllerApi* player = PlayerControllerApi::Instance.Get()) {
        player->SetRagdollParam(false, true);
    } else {
        Debug::LogWarning("GameManager: the scene has no PlayerController to release");
    }
    if (AiControllerApi* rival = AiControllerApi::Instance.Get()) rival->SetRagdollParam(false, true);
    // Cleared after the bodies are released; from here the clock runs, and landings and the course
    // safety net, which both check for waiting, become active.
    m_isWainting = false;
    if (StartChar* start = StartChar::Instance()) {
        start->Enable(false);
    } else {
        Debug::LogWarning("GameManager: the scene has no StartChar");
    }
    if (LevelTutorController* tutor = LevelTutorController::Instance.Get()) tutor->EnableTutor(true);
    AnalyticsEvents::LevelStart(*m_isLevelRestartded);
}

void GameManager::Jump(int way) {
    // Counts toward the skip offer and the run's analytics, whether or not the scene has a camera
    // to turn.
    m_jumps += 1;
    if (CameraControllerApi* camera = CameraControllerApi::Instance.Get()) camera->SetMovedWay(way);
}

void GameManager::SetLevelCompleted() {
    // A repeated call must stop here, or the saved level would move on twice for one finish.
    if (m_isLevelCompleted) return;
    m_isLevelCompleted = true;
    AnalyticsEvents::LevelComplete(false, GetLevelRun());
    if (CanvasControllerApi* canvas = CanvasControllerApi::Instance.Get()) {
        canvas->OnLevelCompleted();
    } else {
        Debug::LogWarning("GameManager: the scene has no CanvasController to show the level-complete menu");
    }
    if (SoundController* sounds = SoundController::Instance.Get()) {
        sounds->PlayCongrats();
    } else {
        Debug::LogWarning("GameManager: the scene has no SoundController");
    }
    // Ends play for whatever checks only the waiting flag, such as landing sounds.
    m_isWainting = true;
    ResetLevelParam();
    // Progress is saved at the finish, not at the "next" button, so leaving from the menu keeps
    // it.
    SaveData::SetLevel(LevelAfter(SaveData::Level()));
}

void GameManager::NextLevel(bool /*isSkiped*/) {
    AutoShowInterstitial(SaveData::Level());
    // The saved level has already moved on: after finishing level 3 it is 4, so 3 is reported here
    // and 4 is loaded below.
    AnalyticsEvents::OnClickLevelNext(SaveData::Level() - 1, GetLevelRun());
    ResetLevelParam();
    SceneManager::LoadScene(SaveData::Level());
}

void GameManager::SkipLevel() {
    AnalyticsEvents::LevelComplete(true, GetLevelRun());
    AnalyticsEvents::LevelSkip(GetLevelRun());
    ResetLevelParam();
    // The next level is loaded once the skip is saved (inside a reward: once the reward is).
    StoreCommit skip;
    // Moves progress on first, because NextLevel reads the saved level both for its report and for
    // the load.
    SaveData::SetLevel(LevelAfter(SaveData::Level()));
    skip.Then([this] { NextLevel(false); });
    skip.Commit();
}

void GameManager::Restart() {
    AutoShowInterstitial(SaveData::Level());
    *m_levelRestarts += 1;
    *m_isLevelRestartded = true;
    // The count and flag are raised before the report and are not reset here, so they build up
    // over repeated tries until ResetLevelParam.
    AnalyticsEvents::LevelRestart(GetLevelRun());
    SceneManager::LoadScene(SaveData::Level());
}

void GameManager::RESET() {
    AnalyticsEvents::OnClickResetProgress();
    ResetLevelParam();
    // Level 1 is where progress begins, the same number LevelAfter wraps to; it is saved first
    // because the load reads it back.
    SaveData::SetLevel(1);
    SceneManager::LoadScene(SaveData::Level());
}

void GameManager::ResetLevelParam() {
    *m_levelRestarts = 0;
    *m_isLevelRestartded = false;
}

void GameManager::LoadLevel() {
    SceneManager::LoadScene(SaveData::Level());
}

bool GameManager::IsCanLevelSkip() const {
    // Either limit is enough, and both must be exceeded, not just met. Time is compared in whole
    // seconds: with a limit of 30, 30.9 counts as 30 and does not pass, while 31.0 does.
    return (m_jumps > c_jumpsToSkip || GetLevelTime() > c_timeToSkip) && SaveData::Level() < GetLevelAmount();
}

int GameManager::LevelAfter(int level) const {
    // Scene numbers run from 0 to the count less one. With 10 scenes, 8 leads to 9, and 9 wraps to
    // 1, so scene 0 is never given as the next level.
    return level + 1 < GetLevelAmount() ? level + 1 : 1;
}

int GameManager::GetLevelNum() const {
    return SaveData::Level();
}
std::string GameManager::GetLevelName() const {
    return SceneManager::activeSceneName();
}
int GameManager::GetLevelAmount() const {
    return SceneManager::sceneCount();
}
int GameManager::GetLevelTime() const {
    // The cast drops the fraction: 12.9 seconds is reported as 12.
    return static_cast<int>(m_levelTime);
}
LevelRun GameManager::GetLevelRun() const {
    return LevelRun{GetLevelTime(), m_jumps};
}

}  // namespace vx
