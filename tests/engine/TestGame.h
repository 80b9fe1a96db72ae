#pragma once
// A small run of the engine for tests: a content folder written to a scratch folder (the scene
// list and one file per scene), an App over it, and frames on demand. The call log of the
// recording components starts empty.

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Recorder.h"
#include "platform/ScratchFolder.h"

namespace vx::test_support {

/// One scene file: its name (the file is "<name>.json") and its JSON.
struct TestScene {
    std::string name;
    nlohmann::json json;
};

inline TestScene EmptyScene(std::string name = "Empty") {
    return {std::move(name), nlohmann::json{{"objects", nlohmann::json::array()}}};
}

class TestGame {
public:
    explicit TestGame(std::vector<TestScene> scenes = {EmptyScene()}, AppConfig config = {}) {
        CallLog::Clear();
        nlohmann::json list = nlohmann::json::array();
        for (auto& scene : scenes) {
            WriteFile("scenes/" + scene.name + ".json", scene.json.dump(2));
            list.push_back(scene.name + ".json");
        }
        WriteFile("scenes/index.json", nlohmann::json{{"scenes", list}}.dump());
        config.contentDir = Content();
        config.dataDir = m_folder.Path() / "data";
        m_app = std::make_unique<App>(std::move(config));
    }

    /// Writes a file below the content folder (templates, broken scenes...).
    void WriteFile(const std::string& relative, const std::string& text) {
        auto file = Content() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    std::filesystem::path Content() const { return m_folder.Path() / "content"; }
    std::filesystem::path Folder() const { return m_folder.Path(); }
    App& app() { return *m_app; }
    World& world() { return m_app->world(); }

    /// Loads the start scene (frame 0); objects made after this belong to it.
    void Start() { ASSERT_TRUE(m_app->Start()); }
    void Frame(double seconds = 1.0 / 60.0) { m_app->Frame(seconds); }
    void Frames(int count, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i)
            Frame(seconds);
    }

private:
    ScratchFolder m_folder;
    std::unique_ptr<App> m_app;
};

}  // namespace vx::test_support
