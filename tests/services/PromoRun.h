#pragma once
// A run of the game over a scratch content folder whose level scenes hold a canvas with the
// shipped promotion window template, for the tests of the cross promotion. The run has a real
// saved-data store, clocks, remote values from a document, the real HTTP client (tests serve
// videos from a local server), the real video decoding, a stream resolver double that answers
// from a table, a link opener that records, and a recorder of analytics events with their
// parameters. Every frame is 0.02 s of game time; network and decoding work in real time, so
// frames wait a little for them.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "platform/AppSettings.h"
#include "platform/CurlHttpClient.h"
#include "platform/FfmpegVideoPlayer.h"
#include "platform/LinkOpener.h"
#include "platform/ScratchFolder.h"
#include "platform/Services.h"
#include "platform/StreamResolver.h"
#include "services/CrossPromo.h"
#include "support/ContentFolder.h"
#include "support/GameServices.h"

namespace vx::test_support {

/// Answers stream requests from a table of identifiers (an unknown one fails), in the next Pump.
class TableResolver final : public StreamResolver {
public:
    std::map<std::string, StreamListResult> answers;
    std::vector<std::string> asked;

    StreamRequestId GetStreams(const std::string& videoId, Callback onDone) override {
        asked.push_back(videoId);
        m_pending.emplace_back(m_next, std::move(onDone), videoId);
        return m_next++;
    }
    void Cancel(StreamRequestId id) override {
        std::erase_if(m_pending, [id](const auto& p) { return std::get<0>(p) == id; });
    }
    size_t InFlight() const override { return m_pending.size(); }
    void Pump() override {
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (auto& [id, callback, videoId] : pending) {
            auto it = answers.find(videoId);
            StreamListResult result;
            if (it != answers.end())
                result = it->second;
            else
                result.error = "unknown video";
            callback(std::move(result));
        }
    }

private:
    std::vector<std::tuple<StreamRequestId, Callback, std::string>> m_pending;
    StreamRequestId m_next = 1;
};

class RecordingLinkOpener final : public LinkOpener {
public:
    explicit RecordingLinkOpener(std::vector<std::string>& out) : m_out(out) {}
    bool Open(const std::string& url) override {
        m_out.push_back(url);
        return true;
    }

private:
    std::vector<std::string>& m_out;
};

struct RecordedEvent {
    std::string name;
    nlohmann::ordered_json params;
};

class EventRecorder final : public EngineAnalyticsSink {
public:
    explicit EventRecorder(std::vector<RecordedEvent>& out) : m_out(out) {}
    void SendEvent(std::string_view name, const AnalyticsParams* params) override {
        m_out.push_back({std::string(name), params ? params->ToJson() : nlohmann::ordered_json::array()});
    }

private:
    std::vector<RecordedEvent>& m_out;
};

class PromoRun {
public:
    using Json = nlohmann::json;

    /// `showDebug`: the window's debug lines are logged. `withWindow`: the levels carry the window.
    explicit PromoRun(bool showDebug = true, bool withWindow = true) {
        const auto content = m_folder.Path() / "content";
        CopyShippedFolder(content, "templates/ui");
        if (std::filesystem::exists(std::filesystem::path(VX_DEFAULT_CONTENT) / "fonts"))
            CopyShippedFolder(content, "fonts");
        const auto tmplFile = content / "templates" / "ui" / "CrossPromo.json";
        Json tmpl = Json::parse(std::ifstream(tmplFile));
        for (Json& c : tmpl["object"]["components"])
            if (c["type"] == "CrossPromo") c["m_showDebug"] = showDebug;
        WriteJson(tmplFile, tmpl);
        Json level = {
            {"objects",
             {{{"name", "Canvas"},
               {"components",
                {{{"type", "Canvas"}},
                 {{"type", "CanvasScaler"},
                  {"uiScaleMode", 1},
                  {"referenceResolution", {1080, 1920}},
                  {"matchWidthOrHeight", 0.5}}}},
               {"children", withWindow ? Json::array({{{"name", "CrossPromo"},
                                                       {"template", "templates/ui/CrossPromo.json"}}})
                                       : Json::array()}}}}};
        WriteJson(content / "scenes" / "Boot.json", Json{{"objects", Json::array()}});
        WriteJson(content / "scenes" / "Level1.json", level);
        WriteJson(content / "scenes" / "Level2.json", level);
        WriteJson(content / "scenes" / "index.json",
                  Json{{"scenes", {"Boot.json", "Level1.json", "Level2.json"}}});
        std::filesystem::create_directories(DataDir());
    }

    ~PromoRun() {
        m_app.reset();
        Services::Clear();
        LogCapture::StopRecording();
    }

    /// Starts a fresh run (a new process over the same data folder) in scene `scene`, with these
    /// remote values.
    App& Start(const Json& remote, int scene = 1) {
        m_app.reset();
        Services::Clear();
        events.clear();
        links.clear();
        LogCapture::StopRecording();
        LogCapture::StartRecording();
        WriteJson(m_folder.Path() / "remote.json", remote);
        InstallSavedData(DataDir());
        InstallClocks(DataDir());
        InstallRemoteValues(DataDir(), m_folder.Path() / "remote.json");
        Services::Set<AppSettings>(std::make_unique<AppSettings>(
            Json{{"cross_promo",
                  {{"store_link", "https://play.google.com/store/apps/details?id="},
                   {"watch_link", "https://www.youtube.com/watch?v="},
                   {"max_video_bytes", 1 << 20},
                   {"connect_timeout_seconds", 5},
                   {"low_speed_seconds", 5}}}}));
        http = Services::Set<HttpClient>(std::make_unique<CurlHttpClient>());
        Services::Set<VideoPlayerService>(std::make_unique<FfmpegVideoPlayer>());
        resolver = Services::Set<StreamResolver>(std::make_unique<TableResolver>());
        Services::Set<LinkOpener>(std::make_unique<RecordingLinkOpener>(links));
        Services::Set<EngineAnalyticsSink>(std::make_unique<EventRecorder>(events));

        AppConfig config;
        config.contentDir = m_folder.Path() / "content";
        config.dataDir = DataDir();
        config.frameTime = 0.02;
        config.startScene = scene;
        m_app = std::make_unique<App>(config);
        EXPECT_TRUE(m_app->Start());
        return *m_app;
    }

    App& app() { return *m_app; }

    /// One frame of 0.02 s, after the network's answers are taken in.
    void Frame() {
        http->Pump();
        resolver->Pump();
        m_app->Frame(0.02);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    /// Runs frames until `done` holds (true) or 15 s of real time have passed (false).
    template <class Done>
    bool RunUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame();
        }
        return true;
    }

    CrossPromo* promo() {
        auto found = m_app->world().FindObjectsOfType<CrossPromo>();
        return found.empty() ? nullptr : found.front();
    }
    GameObject& window() { return *promo()->m_crosspromoWnd; }
    Vec4 WindowRect() { return window().GetComponent<RectTransform>()->rect(); }

    std::vector<std::string> EventNames(std::string_view prefix = "ADS_PROMO_") const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.name.starts_with(prefix)) out.push_back(e.name);
        return out;
    }
    bool HasEvent(std::string_view name) const {
        for (const auto& e : events)
            if (e.name == name) return true;
        return false;
    }
    static int Count(const std::vector<std::string>& lines, const std::string& text) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    static std::vector<std::string> Logs() { return LogCapture::Recorded(); }

    std::filesystem::path DataDir() const { return m_folder.Path() / "data"; }
    const std::filesystem::path& Folder() const { return m_folder.Path(); }

    std::vector<RecordedEvent> events;
    std::vector<std::string> links;
    HttpClient* http = nullptr;
    TableResolver* resolver = nullptr;

private:
    ScratchFolder m_folder;
    std::unique_ptr<App> m_app;
};

/// A remote document with the promotion on and these entry texts under "ad_cross_promo_N".
inline nlohmann::json PromoRemote(const std::map<int, std::string>& entries, bool enabled = true) {
    nlohmann::json remote = {{"ad_cross_promo_enable_android", enabled}};
    for (const auto& [key, text] : entries)
        remote["ad_cross_promo_" + std::to_string(key)] = text;
    return remote;
}

}  // namespace vx::test_support
