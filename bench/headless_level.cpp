// A level played by its recorded solution (content/solutions/levelN.jsonl) in this process, as a
// headless run of the game does: the real wiring, the null renderer, 60 frames per game second.
// Level 1 by default; VX_BENCH_LEVEL=N plays level N, and the benchmark is labelled "LevelN".
//
//   BM_HeadlessLevel   one whole play-through per iteration, from the first frame to the solution's
//                      quit; start-up and the first scene load are left out of the timed part.
// Counters:
//   game_seconds_per_wall_second  how much faster than real time the level plays
//   frame_over_bullet             the CPU time of the whole frames over the CPU time Bullet spent in
//                                 its own stepping during them: 1.0 would mean the engine and the
//                                 game cost nothing beside the physics
//   frame_over_bullet_wall        the same in wall-clock time, which also counts the waits for the
//                                 disk: saved data and the analytics log are synced as they are
//                                 written, about two dozen times a play-through
//
// Run it on a quiet core (taskset -c N) for numbers worth comparing. The data folder is made under
// TMPDIR; on a busy disk the syncs' waits swell the wall-clock ratio, and TMPDIR=/dev/shm leaves
// them out (bench/README.md).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include <spdlog/spdlog.h>
#include "app/GameWiring.h"
#include "app/LaunchOptions.h"
#include "engine/App.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"

namespace {

using namespace vx;

const std::filesystem::path c_content = VX_DEFAULT_CONTENT;

struct Played {
    double frameSeconds = 0;
    double frameCpuSeconds = 0;
    double bulletSeconds = 0;
    double bulletCpuSeconds = 0;
    double gameSeconds = 0;
};

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// The level to play: VX_BENCH_LEVEL, or 1. Anything but a level number of the scene list stops
/// the program with a message.
int BenchLevel() {
    const char* text = std::getenv("VX_BENCH_LEVEL");
    if (!text || !*text) return 1;
    char* end = nullptr;
    const long level = std::strtol(text, &end, 10);
    const auto solution = c_content / "solutions" / ("level" + std::to_string(level) + ".jsonl");
    if (*end != '\0' || level < 1 || !std::filesystem::exists(solution)) {
        std::fprintf(stderr, "VX_BENCH_LEVEL=%s: expected the number of a level with a recorded solution\n",
                     text);
        std::exit(2);
    }
    return static_cast<int>(level);
}

Played PlayLevel(int level, const std::filesystem::path& dataDir) {
    LaunchOptions options;
    options.headless = true;
    options.quiet = true;
    options.contentDir = c_content;
    options.settingsFile = c_content / "config" / "app.json";
    options.dataDir = dataDir;
    options.scriptFile = c_content / "solutions" / ("level" + std::to_string(level) + ".jsonl");
    options.level = level;

    AppConfig config;
    config.contentDir = options.contentDir;
    config.dataDir = options.dataDir;
    config.headless = true;
    config.frameTime = options.frameTime;
    config.seed = options.seed;
    config.scriptFile = options.scriptFile;

    Played out;
    App app(config);
    GameWiring wiring(app, options);
    if (!wiring.Wire()) return out;
    Screen::SetSize(540, 960);
    app.AddModule(std::make_unique<RenderModule>());
    if (!app.Start()) return out;
    PhysicsModule* physics = app.GetModule<PhysicsModule>();
    if (physics) physics->MeasureBulletTime(true);
    const double bulletBefore = physics ? physics->bulletSeconds() : 0;
    const double bulletCpuBefore = physics ? physics->bulletCpuSeconds() : 0;
    const double gameBefore = Time::time();
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const double cpu0 = ThreadCpuSeconds();
    // The solution ends with its quit; the cap keeps a broken one from running forever.
    while (!app.IsQuitting() && !app.Failed() && Time::time() < 60.0)
        app.Frame(config.frameTime);
    out.frameSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    out.frameCpuSeconds = ThreadCpuSeconds() - cpu0;
    out.bulletSeconds = physics ? physics->bulletSeconds() - bulletBefore : 0;
    out.bulletCpuSeconds = physics ? physics->bulletCpuSeconds() - bulletCpuBefore : 0;
    out.gameSeconds = Time::time() - gameBefore;
    app.Shutdown();
    return out;
}

void BM_HeadlessLevel(benchmark::State& state) {
    LogCapture::Install();
    LogCapture::SetConsoleLevel(spdlog::level::warn);
    std::random_device random;
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("vx-bench-level-" + std::to_string(random()));
    const int level = BenchLevel();
    state.SetLabel("Level" + std::to_string(level));
    Played total;
    for (auto _ : state) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
        Played p = PlayLevel(level, dataDir);
        total.frameSeconds += p.frameSeconds;
        total.frameCpuSeconds += p.frameCpuSeconds;
        total.bulletSeconds += p.bulletSeconds;
        total.bulletCpuSeconds += p.bulletCpuSeconds;
        total.gameSeconds += p.gameSeconds;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    state.counters["game_seconds_per_wall_second"] =
        total.frameSeconds > 0 ? total.gameSeconds / total.frameSeconds : 0.0;
    state.counters["frame_over_bullet"] =
        total.bulletCpuSeconds > 0 ? total.frameCpuSeconds / total.bulletCpuSeconds : 0.0;
    state.counters["frame_over_bullet_wall"] =
        total.bulletSeconds > 0 ? total.frameSeconds / total.bulletSeconds : 0.0;
}
BENCHMARK(BM_HeadlessLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
