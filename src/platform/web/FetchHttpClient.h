#pragma once
// The HTTP client of the browser build: the page's fetch(), so transfers run in the browser and
// nothing here ever waits. Completed transfers are queued by the browser's callbacks and handed
// to their callbacks in the next Pump(), as HttpClient.h promises.
//
// What fetch() cannot do as the desktop client does:
//   - redirects are followed by the browser (to http or https only, at most its own limit);
//   - the connect timeout covers the whole wait for the answer's headers;
//   - only the headers the server exposes to scripts (CORS) are seen; a server that does not
//     allow this page's origin answers as a network error;
//   - the body is read in pieces and the transfer is aborted as soon as it passes the cap or
//     moves too slowly, as on the desktop.
// A download to file is written into the page's file system with AtomicFile, after the whole
// body has arrived.
//
// Main thread only (the browser build has no other).

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/HttpClient.h"

namespace vx {

class FetchHttpClient final : public HttpClient {
public:
    FetchHttpClient() = default;
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    HttpRequestId Send(HttpRequest request, Callback onDone) override;
    void Cancel(HttpRequestId id) override;
    size_t InFlight() const override { return m_pending.size(); }
    void Pump() override;
    /// The browser cannot wait: pumps once and says whether nothing is in flight.
    bool PumpUntilIdle(double timeoutSeconds) override;

    /// Called from the page's script when a transfer ends (the browser's event loop).
    void OnBrowserDone(HttpRequestId id, HttpResponse response);

private:
    struct Pending {
        Callback callback;
        HttpRequest request;
    };
    std::unordered_map<HttpRequestId, Pending> m_pending;
    std::vector<std::pair<HttpRequestId, HttpResponse>> m_completed;
};

}  // namespace vx
