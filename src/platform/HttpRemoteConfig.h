#pragma once
// The remote configuration of the desktop and headless builds: a JSON object of keys, fetched
// from the URL of the app settings over HTTP with ETag / If-None-Match, and kept in the data folder
// so that an offline launch starts with the last good values.
//
// Answers of a fetch:
//   200 with a JSON object - becomes the active document at the next Pump() and is saved, with its
//                            ETag, in the data folder (replaced atomically);
//   304                    - the values stand; notified as (true, false, 304);
//   anything else          - the values stand, the reason is logged; a 200 whose body is not a JSON
//                            object counts as no usable answer (false, false, 0), so it is never
//                            mistaken for a successful update.
// The saved document belongs to its URL: it is loaded at construction, before any fetch, only
// when the URL it came from is the configured one. With no URL there is no document at all (every
// read gives its default) and Fetch() does nothing; an applied document (ApplyDocument,
// LoadFromFile) still works, which is how tests and the headless --remote-file option supply
// values.
//
// Logs name no URL (it may carry a key). Saving the document happens on the main thread, once
// per changed answer. Main thread only, like the HTTP client it uses.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/HttpClient.h"
#include "platform/RemoteConfig.h"

namespace vx {

class HttpRemoteConfig final : public RemoteConfig {
public:
    /// The file name of the saved document in the data folder.
    static constexpr const char* c_fileName = "remote_config.json";
    /// Largest document accepted from the server, in bytes.
    static constexpr size_t c_maxDocumentBytes = 1u << 20;

    /// `http` (may be null: no fetching) must outlive this object. An empty `url` means no server,
    /// and so does a `url` that is not https:// (plain http is let through only to a loopback
    /// address), which is logged as an error. An empty `dataFolder` keeps nothing on disk.
    HttpRemoteConfig(HttpClient* http, std::string url, std::filesystem::path dataFolder);
    ~HttpRemoteConfig() override;
    HttpRemoteConfig(const HttpRemoteConfig&) = delete;
    HttpRemoteConfig& operator=(const HttpRemoteConfig&) = delete;

    bool HasKey(std::string_view key) const override;
    bool GetBool(std::string_view key, bool defaultValue) const override;
    int32_t GetInt(std::string_view key, int32_t defaultValue) const override;
    float GetFloat(std::string_view key, float defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;

    void Fetch() override;
    void Pump() override;

    /// Takes `json` as if a fetch had been answered with `httpStatus` (200 for --remote-file): at
    /// the next Pump() it becomes the active document and (true, changed, httpStatus) is notified.
    /// It is not saved to disk. Returns false with `error` filled when `json` is not a JSON
    /// object; nothing changes then.
    [[nodiscard]] bool ApplyDocument(std::string_view json, int httpStatus, std::string& error);

    /// ApplyDocument with the content of `file` and status 200.
    [[nodiscard]] bool LoadFromFile(const std::filesystem::path& file, std::string& error);

    /// Whether a fetch is under way.
    bool IsFetching() const { return m_requestId != 0; }

private:
    struct Completion {
        bool wasUpdatedFromServer = false;
        int httpStatus = 0;
        std::optional<nlohmann::json> document;
    };

    const nlohmann::json* Find(std::string_view key) const;
    void LoadSaved();
    void Save(const nlohmann::json& document, const std::string& etag) const;
    void OnAnswer(HttpResponse response);

    HttpClient* m_http;
    std::string m_url;
    std::filesystem::path m_file;
    nlohmann::json m_active = nlohmann::json::object();
    std::string m_etag;
    HttpRequestId m_requestId = 0;
    bool m_sentEtag = false;
    std::deque<Completion> m_pending;
};

}  // namespace vx
