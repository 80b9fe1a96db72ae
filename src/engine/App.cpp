#include "engine/App.h"

#include <algorithm>
#include <fstream>

#include "engine/Assert.h"
#include "engine/HeadlessScript.h"
#include "engine/JsonParse.h"
#include "engine/Log.h"
#include "engine/ProcessStatic.h"
#include "engine/Random.h"
#include "engine/Registry.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"

namespace vx {

namespace {
// The runs alive, oldest first; the newest is the current one. A run may end before a newer one
// (a test replacing its run makes the new one before the old one goes), so each takes itself out
// wherever it stands.
std::vector<App*>& LiveApps() {
    static std::vector<App*> apps;
    return apps;
}

// Returns the first match in the world's component order, passing over inactive or disabled ones,
// or null when there is none.
Component* FirstActiveOfType(World& world, const std::string& typeName) {
    for (Component* c : world.AllComponents())
        if (c->isActiveAndEnabled() && Registry::IsOfType(*c, typeName)) return c;
    return nullptr;
}
}  // namespace

App::App(AppConfig config) : m_config(std::move(config)), m_script(std::make_unique<HeadlessScript>()) {
    LiveApps().push_back(this);
    ProcessStatics::ResetAll();
    Time::Reset();
    Random::InitState(m_config.seed);
    m_frameTimeRandom.seed(m_config.seed);
    LogCapture::Install();
    SceneLoader::SetContentRoot(m_config.contentDir);

    m_script->RegisterCommand("quit", [this](const Json&) {
        Quit();
        return std::string();
    });
    m_script->RegisterCommand("invoke", [this](const Json& line) -> std::string {
        if (!line.contains("handler") || !line["handler"].is_string())
            return "needs \"handler\": \"Type.Operation\"";
        std::string handler = line["handler"].get<std::string>();
        size_t dot = handler.find('.');
        if (dot == std::string::npos) return "the handler is written \"Type.Operation\"";
        std::string type = handler.substr(0, dot), op = handler.substr(dot + 1);
        Component* target = FirstActiveOfType(m_world, type);
        if (!target) return "no active component of type '" + type + "' in the scene";
        Json arg = line.contains("arg") ? line["arg"] : Json();
        if (!Registry::CallHandler(*target, op, arg)) return "'" + type + "' has no handler '" + op + "'";
        return std::string();
    });
}

App::~App() {
    Shutdown();
    // The listener captures this run and writes to its trace, so it must go before the trace
    // closes and the object ends.
    if (m_logListener) LogCapture::RemoveListener(m_logListener);
    m_world.Clear();
    m_modules.clear();
    m_trace.Close();
    std::erase(LiveApps(), this);
}

App* App::Current() {
    return LiveApps().empty() ? nullptr : LiveApps().back();
}

std::string App::activeSceneName() const {
    if (m_activeScene < 0 || m_activeScene >= sceneCount()) return {};
    return m_scenes[static_cast<size_t>(m_activeScene)].name;
}

bool App::ReadSceneList(std::string* error) {
    auto file = m_config.contentDir / "scenes" / "index.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "scenes/index.json: cannot open the scene list";
        return false;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string reason;
    std::optional<Json> parsed = ParseJson(text, &reason);
    if (!parsed) {
        *error = "scenes/index.json: not valid JSON: " + reason;
        return false;
    }
    Json doc = std::move(*parsed);
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array() || doc["scenes"].empty()) {
        *error = "scenes/index.json: expected {\"scenes\": [\"Boot.json\", ...]} with at least one scene";
        return false;
    }
    m_scenes.clear();
    for (size_t i = 0; i < doc["scenes"].size(); ++i) {
        const Json& e = doc["scenes"][i];
        SceneEntry entry;
        if (e.is_string()) {
            entry.file = e.get<std::string>();
            entry.name = std::filesystem::path(entry.file).stem().string();
        } else if (e.is_object() && e.contains("file") && e["file"].is_string()) {
            entry.file = e["file"].get<std::string>();
            entry.name = e.contains("name") && e["name"].is_string()
                             ? e["name"].get<std::string>()
                             : std::filesystem::path(entry.file).stem().string();
        } else {
            *error = "scenes/index.json: scene " + std::to_string(i) + ": expected a file name";
            return false;
        }
        // Scene files live in the scenes folder or below it; nothing outside the content is read.
        const std::filesystem::path relative = std::filesystem::path(entry.file).lexically_normal();
        if (entry.file.empty() || relative.is_absolute() || relative.has_root_name() || relative.empty() ||
            *relative.begin() == "..") {
            *error = "scenes/index.json: scene " + std::to_string(i) + ": '" + entry.file +
                     "' is not a file in the scenes folder";
            return false;
        }
        m_scenes.push_back(std::move(entry));
    }
    return true;
}

bool App::Start() {
    if (m_started) return !m_failed;
    m_started = true;
    std::string error;
    if (!ReadSceneList(&error)) {
        Fail(error);
        return false;
    }
    if (!m_config.traceFile.empty() && !m_trace.Open(m_config.traceFile, &error)) {
        Fail(error);
        return false;
    }
    m_trace.SetSnapshotSeconds(m_config.snapshotSeconds);
    if (m_trace.IsOpen()) {
        m_logListener = LogCapture::AddListener([this](const std::string& text, int) {
            m_trace.Write("log", OrderedJson{{"text", text}});
        });
    }
    for (auto& m : m_modules)
        m->OnStart(*this);
    if (!m_config.scriptFile.empty() && !m_script->Load(m_config.scriptFile, &error)) {
        Fail(error);
        return false;
    }
    if (!m_script->Validate(&error)) {
        Fail(error);
        return false;
    }
    if (!LoadSceneNow(m_config.startScene)) {
        Fail("the start scene could not be loaded");
        return false;
    }
    // The start scene may hand over to another while it awakens (the boot scene loads the level
    // reached): that load happens at once, at time 0, so the first level's steps and script
    // times line up the same whatever the frame rate.
    while (m_pendingScene) {
        const int index = *m_pendingScene;
        m_pendingScene.reset();
        m_world.FlushDestroyed();
        LoadSceneNow(index);
    }
    return true;
}

void App::LoadScene(int index) {
    if (index < 0 || index >= sceneCount()) {
        Debug::LogError("Scene " + std::to_string(index) + " is not in the scene list (" +
                        std::to_string(sceneCount()) + " scenes); staying in this scene");
        return;
    }
    // Only noted here and loaded at the end of the frame, so a component asking for a new scene is
    // not unloaded in the middle of its own update. Of several requests in one frame, the last
    // wins.
    m_pendingScene = index;
}

bool App::LoadSceneNow(int index) {
    if (index < 0 || index >= sceneCount()) {
        Debug::LogError("Scene " + std::to_string(index) + " is not in the scene list");
        return false;
    }
    for (auto& m : m_modules)
        m->OnSceneUnloading();
    m_world.UnloadScene();
    const SceneEntry& entry = m_scenes[static_cast<size_t>(index)];
    std::vector<GameObject*> roots;
    try {
        roots = SceneLoader::LoadScene(m_world, m_config.contentDir, "scenes/" + entry.file);
    } catch (const SceneError& e) {
        Debug::LogError(std::string("cannot load scene ") + std::to_string(index) + ": " + e.what());
        if (m_config.headless) m_failed = true;
        return false;
    }
    m_activeScene = index;
    m_trace.Write("scene_load", OrderedJson{{"index", index}, {"name", entry.name}});
    for (GameObject* root : roots)
        m_world.Awaken(*root);
    for (auto& m : m_modules)
        m->OnSceneLoaded(index);
    return true;
}

void App::Frame(double realDeltaSeconds) {
    VX_ASSERT(!m_shutDown, "a frame was run after the app shut down");
    if (m_shutDown) return;
    if (!m_started && !Start()) return;
    if (m_quit) return;
    Time::State& t = Time::Mutable();
    t.frameCount += 1;
    t.unscaledDeltaTime = static_cast<float>(realDeltaSeconds);
    t.unscaledTime += realDeltaSeconds;
    t.realtime += realDeltaSeconds;
    double scaled = std::min(realDeltaSeconds, static_cast<double>(Time::c_maximumDeltaTime)) * t.timeScale;
    t.deltaTime = static_cast<float>(scaled);
    t.time += scaled;

    for (auto& m : m_modules)
        m->OnFrameBegin();

    m_world.RunPendingStarts();
    // Physics steps catch up with game time; 1e-9 keeps rounding from dropping a step.
    // Step times are counted in steps, so the fiftieth step reads 1.0 and not 0.99999998.
    // Script lines and touches act at the start of the first step at or after their time, so
    // that a press or a swipe meets the physics at the same step whatever the frame rate; game
    // time reads the step's time meanwhile.
    while (static_cast<double>(m_fixedSteps + 1) / Time::c_fixedStepsPerSecond <= t.time + 1e-9) {
        ++m_fixedSteps;
        t.fixedTime = static_cast<double>(m_fixedSteps) / Time::c_fixedStepsPerSecond;
        t.inFixedStep = true;
        std::string failure = m_script->RunDue(t.fixedTime);
        if (!failure.empty() || m_quit) {
            t.inFixedStep = false;
            if (!failure.empty()) Fail(failure);
            return;
        }
        for (auto& m : m_modules)
            m->OnStepBegin(t.fixedTime);
        m_world.RunPendingStarts();
        m_world.FixedUpdate();
        for (auto& m : m_modules)
            m->OnPhysicsStep(Time::c_fixedDeltaTime);
        t.inFixedStep = false;
        m_world.RunPendingStarts();
    }

    // While the game is paused no step comes: lines act at the end of the frame instead.
    if (t.timeScale == 0) {
        std::string failure = m_script->RunDue(Time::time());
        if (!failure.empty()) {
            Fail(failure);
            return;
        }
        if (m_quit) return;
    }
    for (auto& m : m_modules)
        m->OnStepsDone();
    m_world.RunPendingStarts();

    m_world.Update();
    m_world.RunInvokes();
    m_world.RunRoutines();
    m_world.LateUpdate();
    m_trace.MaybeSnapshot();
    for (auto& m : m_modules)
        m->OnLateFrame();
    for (auto& m : m_modules)
        m->OnRender();
    m_world.FlushDestroyed();
    if (m_pendingScene) {
        int index = *m_pendingScene;
        m_pendingScene.reset();
        LoadSceneNow(index);
    }
    for (auto& m : m_modules)
        m->OnFrameEnd();
}

bool App::IsBusy() const {
    if (m_pendingScene) return true;
    for (auto& m : m_modules)
        if (m->IsBusy()) return true;
    return std::any_of(m_busyChecks.begin(), m_busyChecks.end(), [](auto& c) { return c(); });
}

int App::RunHeadless() {
    if (!Start()) {
        Shutdown();
        return 1;
    }
    double idleSince = Time::time();
    while (!m_quit && !m_failed) {
        Frame(NextHeadlessFrameTime());
        if (m_config.maxSeconds > 0 && Time::time() >= m_config.maxSeconds - 1e-9) break;
        if (!m_script->Exhausted() || IsBusy()) {
            idleSince = Time::time();
        } else if (Time::time() - std::max(idleSince, m_script->lastActionTime()) >=
                   m_config.idleSecondsToEnd) {
            break;
        }
    }
    Shutdown();
    return m_failed ? 1 : 0;
}

void App::RunFor(double seconds) {
    if (!m_started && !Start()) return;
    double end = Time::time() + seconds - 1e-9;
    while (!m_quit && !m_failed && Time::time() < end)
        Frame(NextHeadlessFrameTime());
}

double App::NextHeadlessFrameTime() {
    if (!(m_config.frameJitter > 0)) return m_config.frameTime;
    const double u = std::uniform_real_distribution<double>(-1.0, 1.0)(m_frameTimeRandom);
    return m_config.frameTime * (1.0 + u * m_config.frameJitter);
}

void App::Quit() {
    m_quit = true;
}

void App::Fail(const std::string& message) {
    Debug::LogError(message);
    m_failed = true;
    // Setting m_quit as well makes Frame return early, while m_failed turns the exit code of
    // RunHeadless into 1.
    m_quit = true;
}

void App::Shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    // The objects go first, while the modules and services they use still exist: a component's
    // OnDisable at quit (the open shop sends its closing event) still reaches them, and the
    // modules' OnQuit (which flushes and saves) comes after it.
    m_world.Clear();
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
        (*it)->OnQuit();
}

void SceneManager::LoadScene(int index) {
    if (App* app = App::Current()) app->LoadScene(index);
}
int SceneManager::sceneCount() {
    return App::Current() ? App::Current()->sceneCount() : 0;
}
int SceneManager::activeSceneIndex() {
    return App::Current() ? App::Current()->activeSceneIndex() : -1;
}
std::string SceneManager::activeSceneName() {
    return App::Current() ? App::Current()->activeSceneName() : "";
}

}  // namespace vx
