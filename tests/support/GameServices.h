#pragma once
// The outside services that the game's runs in tests start with: a real saved-data store, a
// manual device clock with the trusted clock over it, remote values from a document, and a
// recorder of analytics event names.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/AnalyticsSink.h"
#include "platform/HttpRemoteConfig.h"
#include "platform/KeyValueStore.h"
#include "platform/LocalTime.h"
#include "platform/ManualDeviceClock.h"
#include "platform/Services.h"
#include "platform/SqliteKeyValueStore.h"
#include "platform/TrustedClock.h"

namespace vx::test_support {

/// Opens the store in `dataDir` under its usual file name as the run's KeyValueStore.
inline void InstallSavedData(const std::filesystem::path& dataDir) {
    std::string error;
    auto store = SqliteKeyValueStore::Open(dataDir / SqliteKeyValueStore::c_defaultFileName, &error);
    EXPECT_TRUE(store) << error;
    Services::Set<KeyValueStore>(std::move(store));
}

/// A manual device clock at the local time `now` and the trusted clock over it, keeping its
/// state in `dataDir`. Returns the device clock.
inline ManualDeviceClock* InstallClocks(const std::filesystem::path& dataDir,
                                        const char* now = "2026-12-23T10:00:00") {
    auto* clock = Services::Set<DeviceClock>(std::make_unique<ManualDeviceClock>(*ParseLocalDateTime(now)));
    Services::Set<TrustedClock>(std::make_unique<TrustedClock>(*clock, dataDir));
    return clock;
}

/// Remote values with no server, activated from the document `remoteFile` when it exists.
inline void InstallRemoteValues(const std::filesystem::path& dataDir,
                                const std::filesystem::path& remoteFile) {
    auto remote = std::make_unique<HttpRemoteConfig>(nullptr, "", dataDir);
    if (std::filesystem::exists(remoteFile)) {
        std::string error;
        EXPECT_TRUE(remote->LoadFromFile(remoteFile, error)) << error;
        remote->Pump();
    }
    Services::Set<RemoteConfig>(std::move(remote));
}

/// Writes the name of every analytics event, after `prefix`, into a list the test owns.
class EventNameRecorder final : public EngineAnalyticsSink {
public:
    explicit EventNameRecorder(std::vector<std::string>& out, std::string prefix = "")
        : m_out(out), m_prefix(std::move(prefix)) {}
    void SendEvent(std::string_view name, const AnalyticsParams*) override {
        m_out.push_back(m_prefix + std::string(name));
    }

private:
    std::vector<std::string>& m_out;
    std::string m_prefix;
};

}  // namespace vx::test_support
