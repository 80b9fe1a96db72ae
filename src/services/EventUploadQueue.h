#pragma once
// Events waiting to be uploaded, kept in a file in the data folder so that nothing is lost
// offline or across launches, and sent to an HTTP endpoint in batches.
//
// Push() appends the record to the queue file (flushed and synced before it returns). An upload
// is a POST of one JSON object: the fields set with SetBatchFields(), then "events": [records...]
// of at most `batchSize` records, oldest first. Only a 2xx answer removes them from the queue
// (the file is then replaced in one step with what is left); any failure keeps the batch, logs
// one warning, and the next try waits `retrySeconds`, doubling up to `maxRetrySeconds`. One
// upload is in flight at a time. Without an endpoint or an HTTP client the events stay queued.
//
// The queue is capped, by count (`maxRecords`) and by size (`maxBytes` of its lines): a player
// offline for months must not fill the device. Past either cap the oldest records are dropped
// (down to nine tenths of the cap, so that the file is rewritten seldom; never those of an upload
// in flight), with one warning, and the next upload carries "dropped_events": N before "events",
// N being what was dropped since the last upload that succeeded.
//
// A queue file with broken lines (a crash in the middle of an append) keeps every line that
// still reads, with a warning. Main thread only; the HTTP answers arrive in the client's Pump().

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/HttpClient.h"

namespace vx {

class EventUploadQueue {
public:
    struct Options {
        /// An http:// or https:// URL; empty keeps everything on the device.
        std::string endpoint;
        /// Records sent in one upload at most.
        size_t batchSize = 50;
        /// An upload starts when this many records wait...
        size_t uploadAtCount = 20;
        /// ...or when the oldest waiting record has waited this long (seconds of real time).
        double uploadAfterSeconds = 30;
        /// Records kept at most, and bytes of their lines at most.
        size_t maxRecords = 5000;
        size_t maxBytes = 1u << 20;
        double retrySeconds = 30;
        double maxRetrySeconds = 600;
        /// The service's name in log lines ("Mobile analytics").
        std::string serviceName = "Analytics";
    };

    /// Reads what an earlier run left in `file`. `http` may be null; it must outlive the queue
    /// or be destroyed without running callbacks.
    EventUploadQueue(std::filesystem::path file, HttpClient* http, Options options);
    ~EventUploadQueue();
    EventUploadQueue(const EventUploadQueue&) = delete;
    EventUploadQueue& operator=(const EventUploadQueue&) = delete;

    /// Queues one record; `now` is the current real time in seconds.
    void Push(nlohmann::ordered_json record, double now);
    /// Fields sent with every upload (API key, profile id, ...), in this order.
    void SetBatchFields(nlohmann::ordered_json fields) { m_batchFields = std::move(fields); }

    /// Starts an upload when one is due. Once a frame.
    void Update(double now);
    /// Starts an upload now if anything waits and none is in flight and no retry wait runs.
    void Flush(double now);
    /// Whether uploads may start at all (the service's statistics switch).
    void SetSendingEnabled(bool enabled) { m_sendingEnabled = enabled; }

    size_t Pending() const { return m_records.size(); }
    /// Records dropped by the caps that no successful upload has reported yet.
    size_t Dropped() const { return m_dropped; }
    bool Uploading() const { return m_inFlight != 0; }
    const std::filesystem::path& file() const { return m_file; }
    const Options& options() const { return m_options; }

private:
    void Load();
    void StartUpload();
    void OnAnswer(const HttpResponse& response, size_t count, size_t droppedReported);
    /// Drops the oldest records while a cap is passed; true when any went.
    bool ApplyCaps();
    bool RewriteFile();

    struct Record {
        std::string line;  // the record's JSON text, as in the file
        double queuedAt = 0;
    };

    std::filesystem::path m_file;
    HttpClient* m_http;
    Options m_options;
    nlohmann::ordered_json m_batchFields = nlohmann::ordered_json::object();
    std::deque<Record> m_records;
    HttpRequestId m_inFlight = 0;
    // Records at the front that the upload in flight carries.
    size_t m_inFlightCount = 0;
    size_t m_bytes = 0;
    size_t m_dropped = 0;
    double m_lastNow = 0;
    double m_retryAt = 0;
    double m_retryDelay = 0;
    bool m_sendingEnabled = true;
    bool m_writeFailing = false;
    // Cleared on destruction, so an answer that arrives later finds no queue.
    std::shared_ptr<EventUploadQueue*> m_alive;
};

}  // namespace vx
