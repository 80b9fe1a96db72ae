/*
 * Holds a JSON object of settings and answers typed reads from it, giving the caller's default
 * when a key is absent or of another kind. Fetch() sends a request, OnAnswer() turns the reply
 * into a queued completion, and Pump() puts queued documents into force and notifies. After
 * construction nothing but Pump() changes the active values, so reads stay consistent between two
 * calls of it. ApplyDocument() and LoadFromFile() feed the same queue without the network.
 */
#include "platform/HttpRemoteConfig.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include <spdlog/spdlog.h>

#include "engine/JsonParse.h"
#include "platform/AtomicFile.h"
#include "platform/SecureUrl.h"

namespace vx {

namespace {

constexpr double c_fetchTimeoutSeconds = 60.0;

/// An ETag that can be sent back in a header as it is (visible ASCII and blanks only).
bool IsUsableEtag(const std::string& etag) {
    // A tag with a line break would make HttpRequestRefusal() turn down the fetch that sends it
    // back. An empty text passes, and Fetch() treats it as having no ETag.
    for (unsigned char c : etag)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// The document as an object, or nullopt with the reason in `error`.
std::optional<nlohmann::json> ParseObject(std::string_view text, std::string& error) {
    std::string reason;
    std::optional<nlohmann::json> document = ParseJson(text, &reason);
    if (!document) {
        error = "not valid JSON: " + reason;
        return std::nullopt;
    }
    // Valid JSON such as [1, 2] or 3 ends here, since the reads look values up by key.
    if (!document->is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    return document;
}

// A missing field and one of another kind both read as "", so a damaged saved file cannot make
// get() throw.
std::string StringField(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool ReadWholeFile(const std::filesystem::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

HttpRemoteConfig::HttpRemoteConfig(HttpClient* http, std::string url, std::filesystem::path dataFolder)
    : m_http(http), m_url(std::move(url)) {
    if (!m_url.empty() && !IsSecureOrLoopbackUrl(m_url)) {
        // Anyone on the way could set prices and rewards through plain http.
        spdlog::error("Remote config: the configured address is not an https:// address; using the defaults");
        // An emptied address equals none configured: LoadSaved() and Fetch() both return early on
        // it.
        m_url.clear();
    }
    if (!dataFolder.empty()) m_file = dataFolder / c_fileName;
    // Runs last because it needs the checked m_url and the final m_file.
    LoadSaved();
}

HttpRemoteConfig::~HttpRemoteConfig() {
    // The callback of Send() captures `this`, so it must not run after this object is gone.
    if (m_requestId != 0 && m_http) m_http->Cancel(m_requestId);
}

void HttpRemoteConfig::LoadSaved() {
    if (m_url.empty() || m_file.empty()) return;
    std::string text;
    if (!ReadWholeFile(m_file, text)) return;
    std::string reason;
    std::optional<nlohmann::json> parsed = ParseObject(text, reason);
    // `reason` stays empty when the file parses but has no object under "document", hence the
    // optional brackets in the log line.
    if (!parsed || !parsed->contains("document") || !(*parsed)["document"].is_object()) {
        spdlog::warn("Remote config: ignoring the unreadable saved document {}{}", m_file.string(),
                     reason.empty() ? std::string() : " (" + reason + ")");
        return;
    }
    nlohmann::json& saved = *parsed;
    if (StringField(saved, "url") != m_url) return;  // another server's values
    // Goes live directly, without a completion, so values restored from disk cause no
    // notification.
    m_active = saved["document"];
    std::string etag = StringField(saved, "etag");
    // With an unusable tag the values still count; the next fetch then goes out without
    // If-None-Match.
    if (IsUsableEtag(etag)) m_etag = etag;
}

void HttpRemoteConfig::Save(const nlohmann::json& document, const std::string& etag) const {
    if (m_file.empty()) return;
    nlohmann::json saved = {{"url", m_url}, {"etag", etag}, {"document", document}};
    std::string error;
    // A failed write is only logged: the fetched document still takes effect in this run.
    if (!AtomicFile::WriteWhole(m_file, saved.dump(), error)) spdlog::warn("Remote config: {}", error);
}

// The pointer leads into m_active, so do not keep it across a Pump(), which may replace the
// document.
const nlohmann::json* HttpRemoteConfig::Find(std::string_view key) const {
    auto it = m_active.find(key);
    return it == m_active.end() ? nullptr : &*it;
}

bool HttpRemoteConfig::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

bool HttpRemoteConfig::GetBool(std::string_view key, bool defaultValue) const {
    const nlohmann::json* value = Find(key);
    return value && value->is_boolean() ? value->get<bool>() : defaultValue;
}

int32_t HttpRemoteConfig::GetInt(std::string_view key, int32_t defaultValue) const {
    const nlohmann::json* value = Find(key);
    if (!value) return defaultValue;
    // Tested first because is_number_integer() is also true for unsigned values, and one above the
    // int64_t range would turn negative there. 4294967297 exceeds 2147483647 and gives the
    // default, where a bare cast would give 1.
    if (value->is_number_unsigned()) {
        auto number = value->get<uint64_t>();
        return number <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                   ? static_cast<int32_t>(number)
                   : defaultValue;
    }
    if (value->is_number_integer()) {
        auto number = value->get<int64_t>();
        return number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()
                   ? static_cast<int32_t>(number)
                   : defaultValue;
    }
    // Numbers with a fraction part, even 3.0, end here: they are not rounded.
    return defaultValue;
}

float HttpRemoteConfig::GetFloat(std::string_view key, float defaultValue) const {
    const nlohmann::json* value = Find(key);
    if (!value || !value->is_number()) return defaultValue;
    auto number = static_cast<float>(value->get<double>());
    // Whole numbers are accepted too. A value such as 1e39 fits a double but becomes infinity as a
    // float, so it gives the default.
    return std::isfinite(number) ? number : defaultValue;
}

std::string HttpRemoteConfig::GetString(std::string_view key, std::string_view defaultValue) const {
    const nlohmann::json* value = Find(key);
    return value && value->is_string() ? value->get<std::string>() : std::string(defaultValue);
}

void HttpRemoteConfig::Fetch() {
    // One fetch at a time: a call during a running one is dropped, not queued.
    if (m_url.empty() || !m_http || m_requestId != 0) return;
    HttpRequest request;
    request.url = m_url;
    request.headers.emplace_back("Accept", "application/json");
    // Remembered for OnAnswer(), where a 304 only makes sense if a tag was sent.
    m_sentEtag = !m_etag.empty();
    if (m_sentEtag) request.headers.emplace_back("If-None-Match", m_etag);
    request.maxBodyBytes = c_maxDocumentBytes;
    request.totalTimeoutSeconds = c_fetchTimeoutSeconds;
    // Send() never runs the callback itself, so OnAnswer() cannot reset m_requestId before this
    // assignment.
    m_requestId =
        m_http->Send(std::move(request), [this](HttpResponse response) { OnAnswer(std::move(response)); });
}

void HttpRemoteConfig::OnAnswer(HttpResponse response) {
    m_requestId = 0;
    Completion completion;
    if (response.networkError) {
        spdlog::warn("Remote config: fetch failed: {}", response.error);
    } else if (response.status == 304) {
        completion.httpStatus = 304;
        completion.wasUpdatedFromServer = m_sentEtag;
        if (!m_sentEtag) spdlog::warn("Remote config: the server answered 304 to a request without an ETag");
    } else if (response.status != 200) {
        completion.httpStatus = response.status;
        spdlog::warn("Remote config: the server answered {}",
                     response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error);
    } else if (std::string reason;
               std::optional<nlohmann::json> document = ParseObject(response.body, reason)) {
        auto etag = response.headers.find("etag");
        // Without a usable new tag the old one is dropped: it belongs to the previous document,
        // and a 304 to it would confirm the wrong values.
        m_etag = etag != response.headers.end() && IsUsableEtag(etag->second) ? etag->second : std::string();
        // Must precede the move below, which empties `document`.
        Save(*document, m_etag);
        completion.wasUpdatedFromServer = true;
        completion.httpStatus = 200;
        completion.document = std::move(document);
    } else {
        spdlog::error("Remote config: the server's answer is {}; keeping the previous values", reason);
    }
    // Failures are queued too, so each answer leads to one notification.
    m_pending.push_back(std::move(completion));
}

bool HttpRemoteConfig::ApplyDocument(std::string_view json, int httpStatus, std::string& error) {
    std::string reason;
    std::optional<nlohmann::json> document = ParseObject(json, reason);
    if (!document) {
        error = "the remote configuration is " + reason;
        return false;
    }
    m_pending.push_back({true, httpStatus, std::move(document)});
    return true;
}

bool HttpRemoteConfig::LoadFromFile(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!ReadWholeFile(file, text)) {
        error = "cannot read " + file.string();
        return false;
    }
    if (!ApplyDocument(text, 200, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

void HttpRemoteConfig::Pump() {
    while (!m_pending.empty()) {
        // Taken off the queue before notifying, so a document queued during the notification is
        // handled by this same loop.
        Completion completion = std::move(m_pending.front());
        m_pending.pop_front();
        bool changed = false;
        if (completion.document) {
            // Compared before the move; an identical document is notified as unchanged.
            changed = *completion.document != m_active;
            m_active = std::move(*completion.document);
        }
        NotifyCompleted(completion.wasUpdatedFromServer, changed, completion.httpStatus);
    }
}

}  // namespace vx
