#pragma once
// HTTP requests for the game's outside services (remote configuration, analytics upload, promo
// video downloads). Transfers run in the background; their results come back on the main thread,
// inside Pump(), which the app calls once per frame.
//
// Only http:// and https:// URLs are accepted, including every redirect on the way. A request
// either completes (its callback runs once, in a later Pump()) or is cancelled (its callback never
// runs). A refused request (a bad URL, method or header) completes with networkError set and a
// reason in `error`; Send() never calls the callback itself.
//
// Download to file: with `downloadPath` set, a successful body goes to a temporary file beside
// the target, which then replaces the target in one step (AtomicFile.h). On any failure (a
// network error, a status of 400 or more, a body over the cap, a disk error, a cancel) nothing is
// left behind and an existing target is untouched; the bodies of error answers are kept in memory
// instead, for the error log.
//
// Send, Cancel, InFlight, Pump and PumpUntilIdle: main thread only. Callbacks run on the main thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vx {

struct HttpRequest {
    /// "GET", "POST", "PUT", "DELETE", "HEAD", ... (an HTTP token; upper case by convention).
    std::string method = "GET";
    /// An absolute http:// or https:// URL.
    std::string url;
    /// Extra request headers, sent in this order. Names and values must not contain CR or LF.
    std::vector<std::pair<std::string, std::string>> headers;
    /// The request body; sent when not empty or when the method is POST, PUT or PATCH.
    std::string body;
    /// Seconds to wait for the connection (DNS, TCP and TLS).
    double connectTimeoutSeconds = 10.0;
    /// The transfer is aborted when it moves fewer than `lowSpeedBytesPerSecond` bytes per second
    /// for `lowSpeedSeconds` seconds. 0 seconds turns the check off.
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedSeconds = 30;
    /// Seconds the whole transfer may take; 0 is no limit (big downloads rely on the low-speed abort).
    double totalTimeoutSeconds = 0.0;
    /// Largest body accepted, in bytes (in memory or on disk); a longer body fails the request.
    size_t maxBodyBytes = 64u << 20;
    /// Redirects followed at most.
    long maxRedirects = 5;
    /// When not empty, a successful body is written to this file instead of `HttpResponse::body`.
    std::filesystem::path downloadPath;
};

struct HttpResponse {
    /// The transfer did not complete: no connection, a timeout, a broken body, a body over the
    /// cap, a refused request, or a download that could not be written.
    bool networkError = false;
    /// The server answered with a status of 400 or more.
    bool httpError = false;
    /// The final HTTP status (after redirects); 0 when no answer arrived.
    int status = 0;
    /// What went wrong, for the log ("" on success), e.g. "HTTP 404 Not Found".
    std::string error;
    /// The body; empty for a successful download to file.
    std::string body;
    /// Headers of the final answer, names in lower case; repeated headers are joined with ", ".
    std::map<std::string, std::string> headers;

    bool Ok() const { return !networkError && !httpError; }
};

/// Identifies a request; never 0.
using HttpRequestId = uint64_t;

class HttpClient {
public:
    using Callback = std::function<void(HttpResponse response)>;

    virtual ~HttpClient() = default;

    /// Starts a request; `onDone` runs in a later Pump() unless the request is cancelled.
    virtual HttpRequestId Send(HttpRequest request, Callback onDone) = 0;

    /// Stops a request; its callback will never run. Unknown or finished ids are ignored. A
    /// download that had already been written before the cancel stays written.
    virtual void Cancel(HttpRequestId id) = 0;

    /// Requests sent whose callback has neither run nor been cancelled.
    virtual size_t InFlight() const = 0;

    /// Runs the callbacks of the requests that completed since the last call.
    virtual void Pump() = 0;

    /// Pumps until nothing is in flight or `timeoutSeconds` of real time have passed (blocking;
    /// for tests and tools). Returns whether nothing is in flight.
    virtual bool PumpUntilIdle(double timeoutSeconds) = 0;
};

}  // namespace vx
