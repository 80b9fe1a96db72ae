#pragma once
// One run of the game: the world, the scene list, the loop and its modules, the trace and the
// headless script. Creating an App starts a fresh "process": every ProcessStatic is put back to
// its initial value, the random source is seeded, and time starts at zero.
//
// The loop (one call of Frame):
//   modules' OnFrameBegin; script lines that are due; pending Starts;
//   as many physics steps of 0.02 s as the elapsed game time asks for (at most 1/3 s a frame),
//     each being every FixedUpdate, then the modules' physics step with its contact callbacks;
//   pending Starts; every Update; delayed calls; routines; every LateUpdate; the snapshot;
//   modules' OnLateFrame and OnRender; deferred destruction; the deferred scene load;
//   modules' OnFrameEnd.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EngineModule.h"
#include "engine/Trace.h"
#include "engine/World.h"

namespace vx {

class HeadlessScript;

struct AppConfig {
    std::filesystem::path contentDir;
    std::filesystem::path dataDir;
    /// Headless: every frame advances game and real time by `frameTime`.
    bool headless = true;
    double frameTime = 1.0 / 60.0;
    /// Headless: each frame's time is `frameTime` × (1 + u × `frameJitter`) with u uniform in
    /// [-1, 1], drawn from a source of its own seeded with `seed` (the game's random numbers do
    /// not move). 0 keeps every frame at `frameTime`.
    double frameJitter = 0;
    uint64_t seed = 1;
    /// Stop after this many seconds of game time (<= 0: no limit).
    double maxSeconds = 0;
    std::filesystem::path scriptFile;
    std::filesystem::path traceFile;
    /// Seconds of game time between the trace's snapshot lines.
    double snapshotSeconds = 0.5;
    /// The scene loaded at start.
    int startScene = 0;
    /// A headless run whose script is done ends after this much game time with nothing pending.
    double idleSecondsToEnd = 5.0;
};

struct SceneEntry {
    std::string name;
    std::string file;  // relative to contentDir/scenes
};

class App {
public:
    explicit App(AppConfig config);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// The run in progress, or null.
    static App* Current();

    const AppConfig& config() const { return m_config; }
    World& world() { return m_world; }
    Trace& trace() { return m_trace; }
    HeadlessScript& script() { return *m_script; }

    template <class M>
    M* AddModule(std::unique_ptr<M> module) {
        M* raw = module.get();
        m_modules.push_back(std::move(module));
        return raw;
    }
    template <class M>
    M* GetModule() const {
        for (auto& m : m_modules)
            if (auto* p = dynamic_cast<M*>(m.get())) return p;
        return nullptr;
    }

    // Scenes.
    const std::vector<SceneEntry>& scenes() const { return m_scenes; }
    int sceneCount() const { return static_cast<int>(m_scenes.size()); }
    int activeSceneIndex() const { return m_activeScene; }
    std::string activeSceneName() const;
    /// Loads scene `index` at the end of the current frame. A number without a scene is refused
    /// with a log line.
    void LoadScene(int index);
    bool IsSceneLoadPending() const { return m_pendingScene.has_value(); }

    /// Reads the scene list and the script, opens the trace, starts the modules and loads the
    /// start scene. False (with the reason logged) if any of that fails.
    bool Start();
    /// Runs one frame of `realDeltaSeconds` (headless: the configured frame time).
    void Frame(double realDeltaSeconds);
    /// Headless: runs frames until quit, the time limit or the end of the script. Returns the
    /// process exit code: 0, or 1 if the run failed.
    int RunHeadless();
    /// Runs frames for `seconds` of game time at the configured frame time (tests).
    void RunFor(double seconds);

    /// Ends the run as a quit of the game would: modules save, the loop stops.
    void Quit();
    bool IsQuitting() const { return m_quit; }
    /// Ends the run with an error (a broken script line, say).
    void Fail(const std::string& message);
    bool Failed() const { return m_failed; }
    /// Tells the modules that the run ends (idempotent); called by the destructor too.
    void Shutdown();

    /// Adds a condition that keeps a headless run going (an advert showing, say).
    void AddBusyCheck(std::function<bool()> check) { m_busyChecks.push_back(std::move(check)); }
    bool IsBusy() const;

    /// Reads the scene list (Start does it too), so that sceneCount() is known before the run;
    /// false with `error` when the list cannot be read.
    bool ReadSceneList(std::string* error);

private:
    bool LoadSceneNow(int index);

    AppConfig m_config;
    World m_world;
    Trace m_trace;
    std::unique_ptr<HeadlessScript> m_script;
    std::vector<std::unique_ptr<EngineModule>> m_modules;
    std::vector<SceneEntry> m_scenes;
    std::vector<std::function<bool()>> m_busyChecks;
    long long m_fixedSteps = 0;
    /// The headless frame times' own random source (see `AppConfig::frameJitter`).
    std::mt19937_64 m_frameTimeRandom;
    double NextHeadlessFrameTime();
    int m_activeScene = -1;
    std::optional<int> m_pendingScene;
    bool m_quit = false;
    bool m_failed = false;
    bool m_shutDown = false;
    bool m_started = false;
    int m_logListener = 0;
};

/// The scene list of the current run, for game code.
class SceneManager {
public:
    static void LoadScene(int index);
    static int sceneCount();
    static int activeSceneIndex();
    static std::string activeSceneName();
};

}  // namespace vx
