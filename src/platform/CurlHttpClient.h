#pragma once
// The HTTP client of the desktop and headless builds: libcurl's multi interface on one worker
// thread, so any number of transfers run side by side and a cancel or shutdown takes effect at
// once (the worker is woken, not polled).
//
// Every transfer is restricted to http and https (redirects too), follows at most
// HttpRequest::maxRedirects redirects, uses no signals, accepts compressed bodies and caps the
// body in the write callback (libcurl's own size limit misses bodies of unknown length).
// Temporary download files are created, synced and renamed on the worker thread, never on the
// main thread.
//
// libcurl is loaded, and the worker started, on the first request that passes the checks; a
// run that sends none never loads it. If it cannot be loaded, every request fails at once with
// the reason ("the HTTP client could not start: ...").
//
// Destruction aborts every transfer and joins the worker; callbacks that have not run by then
// never run, and no temporary file is left behind.
//
// Threads: see HttpClient.h (main thread for every call); the worker is internal.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/HttpClient.h"

namespace vx {

class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpRequestId Send(HttpRequest request, Callback onDone) override;
    void Cancel(HttpRequestId id) override;
    size_t InFlight() const override { return m_callbacks.size(); }
    void Pump() override;
    bool PumpUntilIdle(double timeoutSeconds) override;

private:
    struct Transfer;

    /// Loads libcurl and starts the worker the first time; "" or why it could not.
    std::string Start();
    void RunWorker();
    void Complete(HttpRequestId id, HttpResponse response);
    void Wake();

    bool m_started = false;
    std::string m_startFailure;
    void* m_multi = nullptr;  // CURLM*, used by the worker (and Wake() from the main thread)
    std::thread m_worker;

    std::mutex m_mutex;  // guards the four members below
    std::condition_variable m_completedChanged;
    std::vector<std::unique_ptr<Transfer>> m_incoming;
    std::vector<HttpRequestId> m_cancelled;
    std::vector<std::pair<HttpRequestId, HttpResponse>> m_completed;
    bool m_stopping = false;

    // Main thread only.
    std::unordered_map<HttpRequestId, Callback> m_callbacks;
    HttpRequestId m_nextId = 1;
};

}  // namespace vx
