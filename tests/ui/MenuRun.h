#pragma once
// A run of the game over a scratch content folder whose level scenes hold the level state
// manager, the start-up parameters and the shipped canvas template, for tests of the menus. The
// run has a real saved-data store, a manual device clock with the trusted clock over it, remote
// values from a document, the scripted advert service (initialised, as the boot scene does), a
// recorder of analytics events and a recorder of the interstitial checks; both recorders write
// into one ordered list of happenings.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/GameHooks.h"
#include "game/GameManager.h"
#include "platform/ScratchFolder.h"
#include "platform/Services.h"
#include "services/AdsNetwork.h"
#include "services/ScriptedVideoAds.h"
#include "support/ContentFolder.h"
#include "support/GameServices.h"
#include "ui/CanvasController.h"

namespace vx::test_support {

class MenuRun {
public:
    using Json = nlohmann::json;

    /// Scene 0 is an empty boot scene; scenes 1..`levels` are levels. `remote`: remote values.
    /// `showDevMenu`: the start-up parameters offer the developer menu. `extra`: further objects
    /// of every level scene.
    explicit MenuRun(int levels = 3, Json remote = Json::object(), bool showDevMenu = false,
                     const Json& extra = Json::array()) {
        const auto content = m_folder.Path() / "content";
        for (const char* folder : {"templates/ui", "ui/menus", "fonts", "sounds"})
            if (std::filesystem::exists(std::filesystem::path(VX_DEFAULT_CONTENT) / folder))
                CopyShippedFolder(content, folder);
        Json list = Json::array({"Boot.json"});
        WriteJson(content / "scenes" / "Boot.json", Json{{"objects", Json::array()}});
        for (int level = 1; level <= levels; ++level) {
            const std::string file = "Level" + std::to_string(level) + ".json";
            list.push_back(file);
            Json scene = Json{
                {"objects",
                 {{{"name", "Manager"}, {"components", {{{"type", "GameManager"}}}}},
                  {{"name", "Params"},
                   {"components",
                    {{{"type", "CoreParam"}, {"m_showFpsTool", false}, {"m_showDevMenu", showDevMenu}}}}},
                  {{"name", "Backdrops"},
                   {"components",
                    {{{"type", "LevelController"},
                      {"m_levelBack", "Backdrops/Level"},
                      {"m_greenBack", "Backdrops/Green"}}}},
                   {"children", {{{"name", "Level"}}, {{"name", "Green"}}}}},
                  {{"name", "UI"}, {"template", "templates/ui/Canvas.json"}}}}};
            for (const Json& object : extra)
                scene["objects"].push_back(object);
            WriteJson(content / "scenes" / file, scene);
        }
        WriteJson(content / "scenes" / "index.json", Json{{"scenes", list}});
        if (!remote.empty()) WriteJson(m_folder.Path() / "remote.json", remote);
        std::filesystem::create_directories(DataDir());
    }

    ~MenuRun() {
        m_app.reset();
        Services::Clear();
        GameHooks::autoShowInterstitial = nullptr;
    }

    /// Starts a fresh run (a new process over the same saved data) in scene `scene`.
    App& Start(int scene) {
        m_app.reset();
        Services::Clear();
        happenings.clear();
        InstallSavedData(DataDir());
        InstallClocks(DataDir());
        InstallRemoteValues(DataDir(), m_folder.Path() / "remote.json");
        Services::Set<EngineAnalyticsSink>(std::make_unique<EventNameRecorder>(happenings, "event "));
        GameHooks::autoShowInterstitial = [this](int level) {
            happenings.push_back("interstitial " + std::to_string(level));
        };

        AppConfig config;
        config.contentDir = m_folder.Path() / "content";
        config.dataDir = DataDir();
        config.frameTime = 0.02;
        config.startScene = scene;
        m_app = std::make_unique<App>(config);
        ads = InstallScriptedAds(*m_app);
        AdsNetwork::InitAds();
        EXPECT_TRUE(m_app->Start());
        Frames(1);
        return *m_app;
    }

    App& app() { return *m_app; }
    CanvasController& canvas() {
        EXPECT_TRUE(CanvasController::Instance) << "no canvas in the running scene";
        return *CanvasController::Instance;
    }
    GameManager& manager() {
        EXPECT_TRUE(GameManager::Instance) << "no level state manager in the running scene";
        return *GameManager::Instance;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            m_app->Frame(0.02);
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / 0.02 + 0.5)); }

    /// Presses the first active, interactable button bound to `handler`, as a finger would; false
    /// if there is none.
    bool PressButton(std::string_view handler) {
        for (Button* button : m_app->world().FindObjectsOfType<Button>()) {
            if (button->IsInteractable() && button->onClick().IsBoundTo(handler)) return button->Press();
        }
        return false;
    }
    /// Calls a registered handler on a component, as a button bound to it does.
    static void Press(Component& component, const std::string& handler, const Json& arg = Json()) {
        EXPECT_TRUE(Registry::CallHandler(component, handler, arg)) << "no handler " << handler;
    }
    /// The object at `path` below the canvas object ("InGame/Skip"), active or not.
    GameObject& Ui(const std::string& path) {
        Transform* t = canvas().transform().Find(path);
        EXPECT_TRUE(t) << "no object " << path << " under the canvas";
        return t ? t->gameObject() : canvas().gameObject();
    }
    /// The content of the label at `path` below the canvas.
    std::string Label(const std::string& path) {
        const Text* text = Ui(path).GetComponent<Text>();
        EXPECT_TRUE(text) << path << " is not a label";
        return text ? text->text() : std::string();
    }
    std::filesystem::path DataDir() const { return m_folder.Path() / "data"; }

    /// Analytics event names ("event level_start") and interstitial checks ("interstitial 2").
    std::vector<std::string> happenings;
    ScriptedVideoAds* ads = nullptr;

private:
    ScratchFolder m_folder;
    std::unique_ptr<App> m_app;
};

}  // namespace vx::test_support
