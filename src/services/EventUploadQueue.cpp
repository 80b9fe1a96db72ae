/*
 * Holds events in memory and in a matching file, and posts them in batches from the front. Push
 * writes the file before the memory queue; Update and Flush decide whether an upload may start,
 * and OnAnswer either removes the sent batch or sets a retry time. While an upload runs, the first
 * `m_inFlightCount` records must stay where they are, because the answer removes records by count
 * and not by identity. RewriteFile builds the file anew from memory after records are removed or
 * broken lines are skipped.
 */
#include "services/EventUploadQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

#include "engine/JsonParse.h"
#include "engine/Log.h"
#include "platform/AtomicFile.h"
#include "platform/SecureUrl.h"

namespace vx {

namespace {

// Appends `text` to `file` and syncs it; "" or the reason it failed.
std::string AppendSynced(const std::filesystem::path& file, const std::string& text) {
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    std::string error;
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text, so the loop goes on from `done`; an interruption
        // by a signal is simply tried again.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (error.empty() && ::fdatasync(fd) != 0) error = std::strerror(errno);
    // Closes on every path, but an earlier error is kept as the reason.
    if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
    return error;
}

}  // namespace

EventUploadQueue::EventUploadQueue(std::filesystem::path file, HttpClient* http, Options options)
    : m_file(std::move(file)),
      m_http(http),
      m_options(std::move(options)),
      m_alive(std::make_shared<EventUploadQueue*>(this)) {
    if (!m_options.endpoint.empty() && !IsSecureOrLoopbackUrl(m_options.endpoint)) {
        // Events are personal: they go out encrypted or not at all (they stay queued on disk).
        Debug::LogError(m_options.serviceName +
                        ": the upload endpoint is not an https:// address; events are not sent");
        // Update and Flush return early on an empty endpoint, so clearing it stops uploads while
        // Push goes on storing events.
        m_options.endpoint.clear();
    }
    Load();
}

EventUploadQueue::~EventUploadQueue() {
    *m_alive = nullptr;
}

void EventUploadQueue::Load() {
    std::ifstream in(m_file, std::ios::binary);
    if (!in) return;
    size_t broken = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        std::optional<nlohmann::ordered_json> parsed = ParseOrderedJson(line);
        if (!parsed || !parsed->is_object()) {
            ++broken;
            continue;
        }
        // Left by an earlier run: due for upload at once.
        m_records.push_back({parsed->dump(), -std::numeric_limits<double>::infinity()});
        // The extra 1 is the newline, which is counted wherever `m_bytes` changes, so that it
        // matches the text RewriteFile produces.
        m_bytes += m_records.back().line.size() + 1;
    }
    if (ApplyCaps()) {
        // Written from the parsed records, so this also removes any broken lines and no second
        // rewrite is needed.
        RewriteFile();
        return;
    }
    if (broken > 0) {
        Debug::LogWarning(m_options.serviceName + ": " + std::to_string(broken) + " unreadable line(s) in " +
                          m_file.string() + " skipped; " + std::to_string(m_records.size()) +
                          " event(s) kept");
        // Without this the same broken lines would be read and reported again at the next launch.
        RewriteFile();
    }
}

void EventUploadQueue::Push(nlohmann::ordered_json record, double now) {
    m_lastNow = now;
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string error = AppendSynced(m_file, line + "\n");
    if (!error.empty() && !m_writeFailing)
        Debug::LogWarning(m_options.serviceName + ": cannot write the event queue " + m_file.string() + ": " +
                          error + "; events are kept in memory only");
    m_writeFailing = !error.empty();
    m_bytes += line.size() + 1;
    // Queued even when the file write failed; such a record can still be uploaded, and it reaches
    // the disk with the next rewrite that succeeds.
    m_records.push_back({std::move(line), now});
    if (ApplyCaps()) RewriteFile();
}

bool EventUploadQueue::ApplyCaps() {
    if (m_records.size() <= m_options.maxRecords && m_bytes <= m_options.maxBytes) return false;
    // With the default cap of 5000 this is 4500, so the 5001st small record causes 501 drops. A
    // cap below 10 loses nothing to the integer division: 5 stays 5.
    const size_t keepRecords = m_options.maxRecords - m_options.maxRecords / 10;
    const size_t keepBytes = m_options.maxBytes - m_options.maxBytes / 10;
    size_t dropped = 0;
    // The oldest that no upload in flight carries.
    while (m_records.size() > m_inFlightCount && (m_records.size() > keepRecords || m_bytes > keepBytes)) {
        auto oldest = m_records.begin() + static_cast<std::ptrdiff_t>(m_inFlightCount);
        m_bytes -= oldest->line.size() + 1;
        m_records.erase(oldest);
        ++dropped;
    }
    if (dropped == 0) return false;
    m_dropped += dropped;
    Debug::LogWarning(m_options.serviceName + ": the event queue is full; the " + std::to_string(dropped) +
                      " oldest event(s) were dropped");
    return true;
}

void EventUploadQueue::Update(double now) {
    // Remembered because OnAnswer gets no time of its own and counts the retry wait from this
    // value.
    m_lastNow = now;
    if (!m_sendingEnabled || m_options.endpoint.empty() || !m_http || m_inFlight || m_records.empty()) return;
    if (now < m_retryAt) return;
    // The front record is the oldest. With the defaults, one pushed at second 100 is due at 130,
    // or sooner once 20 records wait. Records loaded from the file carry minus infinity and so
    // pass the age test at once.
    if (m_records.size() >= m_options.uploadAtCount ||
        now - m_records.front().queuedAt >= m_options.uploadAfterSeconds)
        StartUpload();
}

void EventUploadQueue::Flush(double now) {
    m_lastNow = now;
    if (!m_sendingEnabled || m_options.endpoint.empty() || !m_http || m_inFlight || m_records.empty()) return;
    if (now < m_retryAt) return;
    StartUpload();
}

void EventUploadQueue::StartUpload() {
    // A batch size of 0 is treated as 1, so an upload carries at least one record.
    const size_t count = std::min(m_records.size(), std::max<size_t>(1, m_options.batchSize));
    nlohmann::ordered_json body =
        m_batchFields.is_object() ? m_batchFields : nlohmann::ordered_json::object();
    auto events = nlohmann::ordered_json::array();
    for (size_t i = 0; i < count; ++i)
        events.push_back(nlohmann::ordered_json::parse(m_records[i].line));
    // The total at the time of sending travels with the callback, because more records may be
    // dropped before the answer comes.
    const size_t droppedReported = m_dropped;
    if (droppedReported > 0) body["dropped_events"] = droppedReported;
    body["events"] = std::move(events);

    HttpRequest request;
    request.method = "POST";
    request.url = m_options.endpoint;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.totalTimeoutSeconds = 60;
    request.maxBodyBytes = 1u << 20;

    // The callback holds a weak pointer, so it does not keep the queue's marker alive, and an
    // answer that comes after destruction does nothing.
    std::weak_ptr<EventUploadQueue*> alive = m_alive;
    m_inFlightCount = count;
    m_inFlight = m_http->Send(std::move(request), [alive, count, droppedReported](HttpResponse response) {
        auto self = alive.lock();
        if (self && *self) (*self)->OnAnswer(response, count, droppedReported);
    });
}

void EventUploadQueue::OnAnswer(const HttpResponse& response, size_t count, size_t droppedReported) {
    m_inFlight = 0;
    m_inFlightCount = 0;
    if (response.Ok() && response.status >= 200 && response.status < 300) {
        count = std::min(count, m_records.size());
        for (size_t i = 0; i < count; ++i)
            m_bytes -= m_records[i].line.size() + 1;
        m_records.erase(m_records.begin(), m_records.begin() + static_cast<std::ptrdiff_t>(count));
        // Subtracts only what this upload reported: with 7 reported and 3 more dropped meanwhile,
        // 3 remain for the next one.
        m_dropped -= std::min(m_dropped, droppedReported);
        RewriteFile();
        m_retryDelay = 0;
        m_retryAt = 0;
        return;
    }
    // The first failure waits `retrySeconds` and each further one doubles that up to the limit;
    // the defaults give 30, 60, 120, 240, 480 and then 600 seconds. A success resets the delay to
    // 0, which starts the series again.
    m_retryDelay =
        m_retryDelay <= 0 ? m_options.retrySeconds : std::min(m_retryDelay * 2, m_options.maxRetrySeconds);
    m_retryAt = m_lastNow + m_retryDelay;
    std::string reason = response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error;
    Debug::LogWarning(m_options.serviceName + ": upload of " + std::to_string(count) + " event(s) failed (" +
                      reason + "); they stay queued");
}

bool EventUploadQueue::RewriteFile() {
    std::string text;
    for (const Record& r : m_records) {
        text += r.line;
        text.push_back('\n');
    }
    std::string error;
    if (AtomicFile::WriteWhole(m_file, text, error)) return true;
    // The records stay in memory after a failure, so a later rewrite can still bring the file up
    // to date.
    Debug::LogWarning(m_options.serviceName + ": cannot rewrite the event queue: " + error);
    return false;
}

}  // namespace vx
