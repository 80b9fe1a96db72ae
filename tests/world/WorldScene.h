#pragma once
// A one-scene run of the game for tests of level objects: the scene is written as JSON into a
// scratch content folder, loaded by a fresh App with the physics module, and stepped by game time.
// Components can be adjusted in code after Start() and before the first frame.

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/App.h"
#include "engine/physics/PhysicsModule.h"
#include "platform/ScratchFolder.h"

namespace vx::test_support {

class WorldScene {
public:
    /// `objects` is the scene file's object list.
    explicit WorldScene(const nlohmann::json& objects) {
        auto scenes = m_folder.Path() / "content" / "scenes";
        std::filesystem::create_directories(scenes);
        std::ofstream(scenes / "index.json") << nlohmann::json{{"scenes", {"Level.json"}}}.dump();
        std::ofstream(scenes / "Level.json") << nlohmann::json{{"objects", objects}}.dump(2);
        AppConfig config;
        config.contentDir = m_folder.Path() / "content";
        config.dataDir = m_folder.Path() / "data";
        m_app = std::make_unique<App>(config);
        m_app->AddModule(std::make_unique<PhysicsModule>());
    }

    /// Loads the scene; false if it did not load.
    bool Start() { return m_app->Start(); }
    App& app() { return *m_app; }
    World& world() { return m_app->world(); }
    GameObject* Find(std::string_view path) const { return m_app->world().Find(path); }

    /// Runs whole physics steps of game time (0.02 s each, one step per frame).
    void Steps(int count) {
        for (int i = 0; i < count; ++i)
            m_app->Frame(0.02);
    }
    /// Runs `count` frames of `frameSeconds` each.
    void Frames(double frameSeconds, int count) {
        for (int i = 0; i < count; ++i)
            m_app->Frame(frameSeconds);
    }

private:
    ScratchFolder m_folder;
    std::unique_ptr<App> m_app;
};

}  // namespace vx::test_support
