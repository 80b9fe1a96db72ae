#pragma once
// Launches of the game over one data folder for the profile tests: each launch opens the saved
// data and a trusted clock on a hand-stepped device clock that starts at a chosen local time, so
// a test can launch at 23:50 and again at 00:30 the next day. A launch without an App is a new
// process too (every ProcessStatic back to its start value); with an App, the App's construction
// is the process start. The boot hooks are empty during each test and put back afterwards (the
// game's services fill them when the test binary starts).
//
// BootContent writes a small content folder (scene list, scenes, templates) for runs of the App.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BootHooks.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/ProcessStatic.h"
#include "platform/AppSettings.h"
#include "platform/LocalTime.h"
#include "platform/ManualDeviceClock.h"
#include "platform/RemoteConfig.h"
#include "platform/ScratchFolder.h"
#include "platform/Services.h"
#include "platform/SqliteKeyValueStore.h"
#include "platform/TrustedClock.h"

namespace vx::test_support {

/// Local civil milliseconds of an ISO local date and time ("2026-12-23T23:50:00").
inline int64_t At(const std::string& iso) {
    std::optional<int64_t> ms = ParseLocalDateTime(iso);
    EXPECT_TRUE(ms.has_value()) << iso;
    return ms.value_or(0);
}

inline void ClearBootHooks() {
    BootHooks::initAds = nullptr;
    BootHooks::adsInit = nullptr;
    BootHooks::analyticsInitialize = nullptr;
    BootHooks::socialInit = nullptr;
    AutoPlayHooks::pressPlay = nullptr;
    AutoPlayHooks::jump = nullptr;
    AutoPlayHooks::completeLevel = nullptr;
    AutoPlayHooks::pressNext = nullptr;
}

/// The hooks as they were when it was made; put back by Restore().
class SavedBootHooks {
public:
    SavedBootHooks()
        : m_initAds(BootHooks::initAds),
          m_adsInit(BootHooks::adsInit),
          m_analytics(BootHooks::analyticsInitialize),
          m_social(BootHooks::socialInit),
          m_play(AutoPlayHooks::pressPlay),
          m_jump(AutoPlayHooks::jump),
          m_complete(AutoPlayHooks::completeLevel),
          m_next(AutoPlayHooks::pressNext) {}
    void Restore() const {
        BootHooks::initAds = m_initAds;
        BootHooks::adsInit = m_adsInit;
        BootHooks::analyticsInitialize = m_analytics;
        BootHooks::socialInit = m_social;
        AutoPlayHooks::pressPlay = m_play;
        AutoPlayHooks::jump = m_jump;
        AutoPlayHooks::completeLevel = m_complete;
        AutoPlayHooks::pressNext = m_next;
    }

private:
    std::function<void()> m_initAds, m_adsInit, m_analytics, m_social, m_play;
    std::function<void(int)> m_jump;
    std::function<void()> m_complete, m_next;
};

class ProfileTest : public testing::Test {
protected:
    void SetUp() override { ClearBootHooks(); }
    void TearDown() override {
        EndLaunch();
        Services::Remove<RemoteConfig>();
        Services::Remove<AppSettings>();
        m_savedHooks.Restore();
        LogCapture::StopRecording();
    }

    /// A new process over the same data folder, its clocks starting at `wallLocalIso`.
    void Launch(const std::string& wallLocalIso) {
        EndLaunch();
        ProcessStatics::ResetAll();
        WireServices(wallLocalIso);
    }

    /// Opens the store and the clocks of this launch (an App run calls this after its App exists).
    void WireServices(const std::string& wallLocalIso) {
        m_device = std::make_unique<ManualDeviceClock>(At(wallLocalIso));
        std::string error;
        auto store = SqliteKeyValueStore::Open(Data() / SqliteKeyValueStore::c_defaultFileName, &error);
        ASSERT_NE(store, nullptr) << error;
        store->SetWriteObserver(
            [this](const std::string& key, const StoreValue&) { m_writes.push_back(key); });
        m_store = Services::Set<KeyValueStore>(std::move(store));
        Services::Set<TrustedClock>(std::make_unique<TrustedClock>(*m_device, Data()));
        // The shipped identifiers, so that starting the services reports none as malformed.
        if (!Services::Get<AppSettings>())
            Services::Set<AppSettings>(std::make_unique<AppSettings>(nlohmann::json{
                {"identifiers",
                 {{"AppMetricaID", "5c2d9e3a-7f41-4b8e-9a06-1d3f8c2b7e54"}, {"AppID_IOS", "1499834152"}}}}));
    }

    /// Ends the launch: the trusted clock saves, the services go.
    void EndLaunch() {
        if (auto* clock = Services::Get<TrustedClock>()) clock->OnQuit();
        Services::Remove<TrustedClock>();
        Services::Remove<KeyValueStore>();
        m_store = nullptr;
        m_device.reset();
    }

    /// Lets `seconds` of real time pass on the device.
    void Wait(double seconds) { m_device->Advance(static_cast<int64_t>(seconds * 1000)); }

    std::filesystem::path Data() const { return m_folder.Path() / "data"; }
    KeyValueStore& Store() { return *m_store; }
    /// How often `key` was written, over every launch of the test.
    int WritesOf(const std::string& key) const {
        return static_cast<int>(std::count(m_writes.begin(), m_writes.end(), key));
    }

    SavedBootHooks m_savedHooks;
    ScratchFolder m_folder;
    std::unique_ptr<ManualDeviceClock> m_device;
    KeyValueStore* m_store = nullptr;
    std::vector<std::string> m_writes;
};

/// A content folder for runs of the App: scenes/index.json lists the scenes in order.
class BootContent {
public:
    explicit BootContent(const std::filesystem::path& root) : m_root(root) {}

    /// Adds scene `name` with these root objects (a JSON array); returns its number.
    int AddScene(const std::string& name, nlohmann::json objects = nlohmann::json::array()) {
        Write("scenes/" + name + ".json", nlohmann::json{{"objects", std::move(objects)}}.dump(2));
        m_list.push_back(name + ".json");
        Write("scenes/index.json", nlohmann::json{{"scenes", m_list}}.dump());
        return static_cast<int>(m_list.size()) - 1;
    }

    void Write(const std::string& relative, const std::string& text) const {
        auto file = m_root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    AppConfig Config(const std::filesystem::path& dataDir) const {
        AppConfig config;
        config.contentDir = m_root;
        config.dataDir = dataDir;
        return config;
    }

private:
    std::filesystem::path m_root;
    nlohmann::json m_list = nlohmann::json::array();
};

/// The recorded log lines that start with `prefix`.
inline std::vector<std::string> RecordedStartingWith(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : LogCapture::Recorded())
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

/// Every root object named `name` in the run's world.
inline int CountRoots(World& world, const std::string& name) {
    int count = 0;
    for (auto& root : world.roots())
        if (root->name() == name && !root->IsDestroyed()) ++count;
    return count;
}

}  // namespace vx::test_support
