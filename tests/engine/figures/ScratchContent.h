#pragma once
// A content folder under the system's temporary folder for tests that run a small scene: a
// scene list with one scene, the game's figure definitions and animation clips copied in, and
// an App over it. Removed with everything in it.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "engine/App.h"

namespace vx::test_support {

class ScratchContent {
public:
    /// `sceneJson` is the text of the one scene file ({"objects": [...]}).
    explicit ScratchContent(const std::string& sceneJson = R"({"objects": []})") {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() /
                 ("vx-figures-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_path / "scenes");
        const std::filesystem::path shipped = VX_DEFAULT_CONTENT;
        for (const char* folder : {"figures", "animations"})
            if (std::filesystem::exists(shipped / folder))
                std::filesystem::copy(shipped / folder, m_path / folder,
                                      std::filesystem::copy_options::recursive);
        Write("scenes/index.json", R"({"scenes": ["Test.json"]})");
        Write("scenes/Test.json", sceneJson);
    }
    ~ScratchContent() {
        m_app.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchContent(const ScratchContent&) = delete;
    ScratchContent& operator=(const ScratchContent&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((m_path / relative).parent_path());
        std::ofstream(m_path / relative, std::ios::binary) << text;
    }

    /// Starts a run over the folder (the scene is loaded); `frameTime` is each frame's game time,
    /// `setup` adds modules before the start.
    App& Start(double frameTime = 0.02, const std::function<void(App&)>& setup = {}) {
        AppConfig config;
        config.contentDir = m_path;
        config.dataDir = m_path / "data";
        config.frameTime = frameTime;
        m_app.reset();
        m_app = std::make_unique<App>(config);
        if (setup) setup(*m_app);
        m_app->Start();
        return *m_app;
    }
    App& app() { return *m_app; }

private:
    std::filesystem::path m_path;
    std::unique_ptr<App> m_app;
};

}  // namespace vx::test_support
