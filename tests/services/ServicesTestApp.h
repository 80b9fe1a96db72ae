#pragma once
// A run of the app over an empty scene, with the outside services the profile and the ads manager
// need: a store in a scratch data folder, a device clock that moves only when told to, the trusted
// clock over it, an optional remote configuration document, and app settings. The trace is
// written to a file that tests can read back.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/App.h"
#include "engine/Log.h"
#include "platform/AppSettings.h"
#include "platform/HttpRemoteConfig.h"
#include "platform/LocalTime.h"
#include "platform/ManualDeviceClock.h"
#include "platform/ScratchFolder.h"
#include "platform/Services.h"
#include "platform/SqliteKeyValueStore.h"
#include "platform/TrustedClock.h"

namespace vx::test_support {

class ServicesTestApp {
public:
    /// `remote`: the remote configuration's values (an empty object: none).
    explicit ServicesTestApp(const ScratchFolder& folder, nlohmann::json remote = nlohmann::json::object())
        : m_folder(folder.Path()) {
        std::filesystem::create_directories(m_folder / "content" / "scenes");
        std::filesystem::create_directories(m_folder / "data");
        Write(m_folder / "content" / "scenes" / "index.json", R"({"scenes": ["Empty.json"]})");
        Write(m_folder / "content" / "scenes" / "Empty.json", R"({"objects": []})");

        AppConfig config;
        config.contentDir = m_folder / "content";
        config.dataDir = m_folder / "data";
        config.traceFile = m_folder / "trace.jsonl";
        m_app = std::make_unique<App>(config);

        Services::Clear();
        std::string error;
        auto store =
            SqliteKeyValueStore::Open(config.dataDir / SqliteKeyValueStore::c_defaultFileName, &error);
        EXPECT_NE(store, nullptr) << error;
        Services::Set<KeyValueStore>(std::move(store));
        m_clock = Services::Set<DeviceClock>(
            std::make_unique<ManualDeviceClock>(*ParseLocalDateTime("2026-03-10T12:00:00")));
        m_trusted = Services::Set<TrustedClock>(std::make_unique<TrustedClock>(*m_clock, config.dataDir));
        Services::Set<AppSettings>(std::make_unique<AppSettings>(
            nlohmann::json{{"ads", {{"AndriodGameID", "3461257"}, {"IOSGameID", "3461256"}}},
                           {"identifiers", {{"AppMetricaID", "5c2d9e3a-7f41-4b8e-9a06-1d3f8c2b7e54"}}}}));
        auto config_ = std::make_unique<HttpRemoteConfig>(nullptr, "", config.dataDir);
        if (!remote.empty()) {
            Write(m_folder / "remote.json", remote.dump());
            EXPECT_TRUE(config_->LoadFromFile(m_folder / "remote.json", error)) << error;
            config_->Pump();
        }
        Services::Set<RemoteConfig>(std::move(config_));
        EXPECT_TRUE(m_app->Start());
    }
    ~ServicesTestApp() {
        m_app.reset();
        Services::Clear();
    }

    App& app() { return *m_app; }
    /// Lets `seconds` of wall time pass on the device and the trusted clock (no frames run).
    void PassWallTime(double seconds) { m_clock->Advance(static_cast<int64_t>(seconds * 1000)); }
    /// Runs frames for `seconds` of game and real time.
    void Run(double seconds) { m_app->RunFor(seconds); }

    /// The trace lines written so far, parsed.
    std::vector<nlohmann::json> TraceLines(const std::string& kind) const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(m_folder / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto json = nlohmann::json::parse(line);
            if (json["kind"] == kind) lines.push_back(std::move(json));
        }
        return lines;
    }
    std::string TraceText() const {
        std::ifstream in(m_folder / "trace.jsonl");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path DataDir() const { return m_folder / "data"; }

private:
    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << text;
    }

    std::filesystem::path m_folder;
    std::unique_ptr<App> m_app;
    ManualDeviceClock* m_clock = nullptr;
    TrustedClock* m_trusted = nullptr;
};

}  // namespace vx::test_support
