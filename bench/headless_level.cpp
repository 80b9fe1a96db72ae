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
//   clock_reads_ns_per_step       what timing Bullet costs a step: the wall clock and the thread
//                                 clock are read on each side of its stepping, and the thread clock
//                                 is a system call. The game never reads them (only a benchmark
//                                 switches the timing on), so both ratios above are worked out with
//                                 that cost taken out: all of it from the frames, and from Bullet's
//                                 intervals the part of the reads that falls inside them (half of
//                                 each read, one read in all)
//   frame_over_bullet_uncorrected the CPU ratio with the clock reads left in
//
// Run it on a quiet core (taskset -c N) for numbers worth comparing. The data folder is made under
// TMPDIR; on a busy disk the syncs' waits swell the wall-clock ratio, and TMPDIR=/dev/shm leaves
// them out (bench/README.md).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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
    double steps = 0;  // timed physics steps
};

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// The cost of the clock reads around one timed step (seconds): in the thread's CPU time and in
/// wall-clock time for the whole step's reads, and the part of them inside Bullet's interval.
struct ClockCost {
    double stepCpu = 0, stepWall = 0;      // all four reads of a step
    double insideCpu = 0, insideWall = 0;  // what falls between the two samples of each clock
};

/// The median over batches of a loop's cost per call, in CPU and wall time.
template <class Fn>
std::pair<double, double> CostPerCall(Fn&& fn) {
    constexpr int c_batches = 9, c_calls = 4000;
    std::vector<double> cpu, wall;
    for (int b = 0; b < c_batches; ++b) {
        const double c0 = ThreadCpuSeconds(), w0 = WallSeconds();
        for (int i = 0; i < c_calls; ++i)
            fn();
        const double w1 = WallSeconds(), c1 = ThreadCpuSeconds();
        cpu.push_back((c1 - c0) / c_calls);
        wall.push_back((w1 - w0) / c_calls);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu[c_batches / 2], wall[c_batches / 2]};
}

ClockCost MeasureClockCost() {
    ClockCost cost;
    auto [stepCpu, stepWall] = CostPerCall([] { PhysicsModule::ReadClocksAsAStepDoes(); });
    auto [threadCpu, threadWall] = CostPerCall([] { benchmark::DoNotOptimize(ThreadCpuSeconds()); });
    auto [wallCpu, wallWall] = CostPerCall([] { benchmark::DoNotOptimize(WallSeconds()); });
    cost.stepCpu = stepCpu;
    cost.stepWall = stepWall;
    // Thread clock: the rest of the first read after its sample and the start of the second.
    cost.insideCpu = threadCpu;
    // Wall clock: the rest of the first wall read, both thread-clock reads, the second's start.
    cost.insideWall = wallWall + 2 * threadWall;
    (void)wallCpu;
    return cost;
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
    out.steps = physics ? static_cast<double>(physics->measuredSteps()) : 0;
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
    const ClockCost clocks = MeasureClockCost();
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
        total.steps += p.steps;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    state.counters["game_seconds_per_wall_second"] =
        total.frameSeconds > 0 ? total.gameSeconds / total.frameSeconds : 0.0;
    auto ratio = [](double frames, double bullet) { return bullet > 0 ? frames / bullet : 0.0; };
    state.counters["frame_over_bullet"] = ratio(total.frameCpuSeconds - total.steps * clocks.stepCpu,
                                                total.bulletCpuSeconds - total.steps * clocks.insideCpu);
    state.counters["frame_over_bullet_wall"] = ratio(total.frameSeconds - total.steps * clocks.stepWall,
                                                     total.bulletSeconds - total.steps * clocks.insideWall);
    state.counters["frame_over_bullet_uncorrected"] = ratio(total.frameCpuSeconds, total.bulletCpuSeconds);
    state.counters["clock_reads_ns_per_step"] = clocks.stepCpu * 1e9;
}
BENCHMARK(BM_HeadlessLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
