// Loading a level: the time from the scene request to the end of its first frame, in the same
// headless game a player's run uses (every service wired, the null renderer drawing the frame).
//
//   BM_LoadLevel/N      level N of the shipped scene list
//   BM_LoadLargestLevel the level whose scene builds the most objects (found once, before timing)
// Counter: `objects` (the objects of the loaded scene).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameWiring.h"
#include "app/LaunchOptions.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"

namespace {

using namespace vx;

const std::filesystem::path c_content = VX_DEFAULT_CONTENT;

class Game {
public:
    Game() {
        std::random_device random;
        m_data = std::filesystem::temp_directory_path() / ("vx-bench-load-" + std::to_string(random()));
        LaunchOptions options;
        options.headless = true;
        options.quiet = true;
        options.contentDir = c_content;
        options.settingsFile = c_content / "config" / "app.json";
        options.dataDir = m_data;
        AppConfig config;
        config.contentDir = options.contentDir;
        config.dataDir = options.dataDir;
        config.headless = true;
        m_app = std::make_unique<App>(config);
        m_wiring = std::make_unique<GameWiring>(*m_app, options);
        if (!m_wiring->Wire()) throw std::runtime_error("the game's services did not start");
        Screen::SetSize(540, 960);
        m_app->AddModule(std::make_unique<RenderModule>());
        if (!m_app->Start()) throw std::runtime_error("the game did not start");
        Frames(5);
    }
    ~Game() {
        m_app->Shutdown();
        m_wiring.reset();
        m_app.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_data, ec);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            m_app->Frame(1.0 / 60.0);
    }
    /// Requests the scene and runs frames until its first one has been drawn.
    void Load(int index) {
        m_app->LoadScene(index);
        while (m_app->activeSceneIndex() != index)
            Frames(1);
        Frames(1);
    }
    size_t Objects() const {
        size_t count = 0;
        std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
            ++count;
            for (const auto& child : o.children())
                walk(*child);
        };
        for (const auto& root : m_app->world().roots())
            walk(*root);
        return count;
    }
    int Levels() const {
        std::ifstream in(c_content / "scenes" / "index.json");
        return static_cast<int>(nlohmann::json::parse(in)["scenes"].size()) - 1;
    }

private:
    std::filesystem::path m_data;
    std::unique_ptr<App> m_app;
    std::unique_ptr<GameWiring> m_wiring;
};

void Measure(benchmark::State& state, Game& game, int level) {
    for (auto _ : state) {
        game.Load(level);
        state.PauseTiming();
        game.Load(level == 1 ? 2 : 1);  // the next request loads it afresh
        state.ResumeTiming();
    }
    game.Load(level);
    state.counters["objects"] = static_cast<double>(game.Objects());
    state.SetLabel("level " + std::to_string(level));
}

void BM_LoadLevel(benchmark::State& state) {
    LogCapture::SetConsoleLevel(4);
    Game game;
    Measure(state, game, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_LoadLevel)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadLargestLevel(benchmark::State& state) {
    LogCapture::SetConsoleLevel(4);
    Game game;
    int largest = 1;
    size_t most = 0;
    for (int level = 1; level <= game.Levels(); ++level) {
        game.Load(level);
        if (game.Objects() > most) most = game.Objects(), largest = level;
    }
    Measure(state, game, largest);
}
BENCHMARK(BM_LoadLargestLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
