#include "app/GameWiring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/ScriptedDeviceClock.h"
#include "core/SaveData.h"
#include "engine/App.h"
#include "engine/Engine.h"
#include "engine/HeadlessScript.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/AudioModule.h"
#include "engine/input/InputModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/ui/UiModule.h"
#include "platform/AppSettings.h"
#include "platform/HttpRemoteConfig.h"
#include "platform/LaunchFlags.h"
#include "platform/LocalTime.h"
#include "platform/NumberText.h"
#include "platform/Services.h"
#include "platform/StreamResolver.h"
#include "platform/SystemDeviceClock.h"
#include "platform/TrustedClock.h"
#include "services/AnalyticsInstall.h"
#include "services/HouseVideoAds.h"

// The browser build keeps the saved data in the page's storage, talks HTTP through fetch(),
// plays videos in the page's <video> element and opens links in a new tab; the desktop's SQLite
// file, libcurl, FFmpeg, yt-dlp and xdg-open are not there; a phone's browser also vibrates.
#if defined(__EMSCRIPTEN__)
#include "platform/web/BrowserHaptics.h"
#include "platform/web/BrowserKeyValueStore.h"
#include "platform/web/BrowserLinkOpener.h"
#include "platform/web/BrowserVideoPlayer.h"
#include "platform/web/FetchHttpClient.h"
#else
#include "platform/CurlHttpClient.h"
#include "platform/FfmpegVideoPlayer.h"
#include "platform/SqliteKeyValueStore.h"
#include "platform/XdgLinkOpener.h"
#include "platform/YtDlpStreamResolver.h"
#endif

namespace vx {
namespace {

#if defined(__EMSCRIPTEN__)
// Never fails: a page whose storage is blocked or full plays with its saved data in memory.
std::unique_ptr<KeyValueStore> OpenDeviceStore(const std::filesystem::path&, std::string*) {
    return OpenBrowserKeyValueStore();
}
std::unique_ptr<HttpClient> MakeHttpClient() {
    return std::make_unique<FetchHttpClient>();
}
#else
std::unique_ptr<KeyValueStore> OpenDeviceStore(const std::filesystem::path& dataDir, std::string* error) {
    return SqliteKeyValueStore::OpenOrStartFresh(dataDir / SqliteKeyValueStore::c_defaultFileName, error);
}
std::unique_ptr<HttpClient> MakeHttpClient() {
    return std::make_unique<CurlHttpClient>();
}
#endif

// A stored float as the trace shows it: the shortest decimal that reads back as the same float.
double TraceFloat(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    return std::strtod(ShortestDecimal(value).c_str(), nullptr);
}

OrderedJson TraceValue(const StoreValue& value) {
    if (auto* i = std::get_if<int32_t>(&value)) return *i;
    if (auto* f = std::get_if<float>(&value)) return TraceFloat(*f);
    return std::get<std::string>(value);
}

// Pumps the HTTP client, the stream resolver and the remote configuration, steps the headless device clock,
// and saves the trusted clock when the run ends or pauses.
class ServicePump final : public EngineModule {
public:
    ServicePump(HttpClient* http, StreamResolver* resolver, RemoteConfig* remote, ScriptedDeviceClock* clock,
                TrustedClock* trusted)
        : m_http(http), m_resolver(resolver), m_remote(remote), m_clock(clock), m_trusted(trusted) {}

    void OnFrameBegin() override {
        if (m_clock) m_clock->FollowRealTime(Time::realtimeSinceStartup());
        if (m_http) m_http->Pump();
        if (m_resolver) m_resolver->Pump();
        if (m_remote) m_remote->Pump();
    }
    void OnQuit() override {
        if (m_trusted) m_trusted->OnQuit();
    }

private:
    HttpClient* m_http;
    StreamResolver* m_resolver;
    RemoteConfig* m_remote;
    ScriptedDeviceClock* m_clock;
    TrustedClock* m_trusted;
};

}  // namespace

GameWiring::GameWiring(App& app, const LaunchOptions& options) : m_app(app), m_options(options) {
}

GameWiring::~GameWiring() {
    Services::Clear();
}

bool GameWiring::Wire() {
    Services::Clear();
    LaunchFlags::Current().devMenu = m_options.devMenu;
    LaunchFlags::Current().autoplay = m_options.autoplay;
    // The game plays itself level after level: a headless run goes on until --max-seconds or a quit.
    if (m_options.autoplay) m_app.AddBusyCheck([] { return true; });
    if (!WireSettings() || !WireStore() || !WireClocks()) return false;
    if (m_options.level) {
        // Only a level the course has: level N is scene N of the list.
        std::string error;
        int last = 0;
        if (m_app.ReadSceneList(&error)) last = m_app.sceneCount() - 1;
        if (last > 0 && (*m_options.level < 1 || *m_options.level > last)) {
            const std::string why = std::to_string(*m_options.level) +
                                    ": there is no such level; the levels are 1 to " + std::to_string(last);
#if defined(__EMSCRIPTEN__)
            // A page's address is no command line: a player who followed a stale link still plays.
            Debug::LogWarning("?level=" + why + "; the saved level is played");
#else
            Debug::LogError("--level " + why);
            return false;
#endif
        } else {
            SaveData::OverrideLevelForThisRun(*m_options.level);
        }
    }
    WireNetwork();
    WireModules();
    InstallAnalytics(m_app, *Services::Get<AppSettings>());
    // Headless runs and scripts that queue advert outcomes take the scripted service; a window
    // run shows the house advert.
    InstallVideoAds(m_app, m_options.scriptFile);
    return true;
}

bool GameWiring::WireSettings() {
    auto settings = std::make_unique<AppSettings>(nlohmann::json::object());
    std::string error;
    if (!settings->Load(m_options.settingsFile, &error)) {
        Debug::LogError("Cannot read the app settings: " + error);
        return false;
    }
    // Development builds print the extra debug texts (each analytics event, say).
    Debug::SetDebugBuild(settings->GetBool("/development_build", false));
    Services::Set<AppSettings>(std::move(settings));
    return true;
}

bool GameWiring::WireStore() {
    std::string error;
    auto store = OpenDeviceStore(m_options.dataDir, &error);
    if (!store) {
        Debug::LogError("Cannot open the saved data: " + error);
        return false;
    }
    store->SetWriteObserver([](const std::string& key, const StoreValue& value) {
        Trace::Emit("save", OrderedJson{{"key", key}, {"value", TraceValue(value)}});
    });
    Services::Set<KeyValueStore>(std::move(store));
    return true;
}

bool GameWiring::WireClocks() {
    int64_t start = 0;
    if (m_options.clock) {
        auto parsed = ParseLocalDateTime(*m_options.clock);
        if (!parsed) {
            Debug::LogError("--clock: not a local date and time (2026-12-23T23:50:00): " + *m_options.clock);
            return false;
        }
        start = *parsed;
    } else {
        start = SystemDeviceClock().WallLocalMs();
    }
    // Headless runs and --clock runs step the clock with the frames' real time; a window run
    // without --clock reads the machine's clocks.
    const bool manual = m_app.config().headless || m_options.clock.has_value();
    auto device = manual ? std::make_unique<ScriptedDeviceClock>(start)
                         : std::make_unique<ScriptedDeviceClock>(std::make_unique<SystemDeviceClock>());
    ScriptedDeviceClock* deviceRaw = Services::Set<DeviceClock>(std::move(device));
    TrustedClock* trusted =
        Services::Set<TrustedClock>(std::make_unique<TrustedClock>(*deviceRaw, m_options.dataDir));

    m_app.script().RegisterCommand("clock", [deviceRaw, trusted](const nlohmann::json& line) -> std::string {
        // A century either way at most: beyond that the milliseconds of the clocks would
        // overflow, and no test of the game needs it.
        constexpr double c_maxAdvanceSeconds = 100.0 * 365.25 * 86400.0;
        auto advance = line.find("advance");
        if (advance == line.end() || !advance->is_number() || !std::isfinite(advance->get<double>()))
            return "\"advance\" must be a number of seconds";
        if (std::abs(advance->get<double>()) > c_maxAdvanceSeconds)
            return "\"advance\" must be at most " +
                   std::to_string(static_cast<long long>(c_maxAdvanceSeconds)) +
                   " seconds (a hundred years) either way";
        const auto ms = static_cast<int64_t>(std::llround(advance->get<double>() * 1000.0));
        deviceRaw->Shift(ms);
        if (ms > 0) trusted->Advance(ms);
        return {};
    });
    return true;
}

void GameWiring::WireNetwork() {
    auto* settings = Services::Get<AppSettings>();
    HttpClient* http = Services::Set<HttpClient>(MakeHttpClient());
    const std::string url = settings->GetString("/remote_config/url");
    auto* remote =
        Services::Set<RemoteConfig>(std::make_unique<HttpRemoteConfig>(http, url, m_options.dataDir));
    if (!m_options.remoteFile.empty()) {
        std::string error;
        if (!remote->LoadFromFile(m_options.remoteFile, error)) Debug::LogError("--remote-file: " + error);
    } else {
        remote->Fetch();
    }
    WireVideo();
}

void GameWiring::WireVideo() {
#if defined(__EMSCRIPTEN__)
    // A page has no video-site resolver: the cross promotion skips such entries, one log line each.
    Services::Set<VideoPlayerService>(std::make_unique<BrowserVideoPlayer>());
    Debug::Log("Cross promotion: the browser has no video-site resolver; video-site promotions are skipped");
    Services::Set<LinkOpener>(std::make_unique<BrowserLinkOpener>());
    Services::Set<Haptics>(std::make_unique<BrowserHaptics>());
#else
    auto* settings = Services::Get<AppSettings>();
    // Headless runs decode promotion videos too (their size and frames are real); only a window
    // uploads them to the GPU.
    FfmpegVideoPlayer::Options video;
    video.maxSide = std::clamp(settings->GetInt("/video/max_side", video.maxSide), 16, 16384);
    video.waitForFirstFrame = m_app.config().headless;
    Services::Set<VideoPlayerService>(std::make_unique<FfmpegVideoPlayer>(std::filesystem::path{}, video));
    YtDlpStreamResolver::Options resolver;
    resolver.executable = settings->GetString("/cross_promo/resolver/executable", "yt-dlp");
    resolver.watchPrefix = settings->GetString("/cross_promo/watch_link", resolver.watchPrefix);
    resolver.limits.timeoutSeconds = settings->GetDouble("/cross_promo/resolver/timeout_seconds", 60.0);
    resolver.limits.maxOutputBytes = static_cast<size_t>(
        std::max(1.0, settings->GetDouble("/cross_promo/resolver/max_output_bytes", 16 << 20)));
    Services::Set<StreamResolver>(std::make_unique<YtDlpStreamResolver>(std::move(resolver)));
    // Headless runs open nothing; the trace still shows every link handed over.
    if (!m_app.config().headless)
        Services::Set<LinkOpener>(
            std::make_unique<XdgLinkOpener>(settings->GetString("/link_opener/executable", "xdg-open")));
#endif
}

void GameWiring::WireModules() {
    m_app.AddModule(std::make_unique<ServicePump>(
        Services::Get<HttpClient>(), Services::Get<StreamResolver>(), Services::Get<RemoteConfig>(),
        dynamic_cast<ScriptedDeviceClock*>(Services::Get<DeviceClock>()), Services::Get<TrustedClock>()));
    auto* input = m_app.AddModule(std::make_unique<InputModule>());
    input->RegisterScriptCommands(m_app);
    m_app.AddModule(std::make_unique<PhysicsModule>());
    m_app.AddModule(std::make_unique<AudioModule>(m_app.config().headless ? AudioBackend::Virtual
                                                                          : AudioBackend::OpenAL));
    m_app.AddModule(std::make_unique<UiModule>())->RegisterScriptCommands(m_app);
}

}  // namespace vx
