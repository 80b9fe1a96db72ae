/*
 * Runs HTTP transfers on a worker thread and hands their results back to the main thread. Send
 * checks a request, starts the worker if needed and queues a Transfer; RunWorker takes it, drives
 * it through libcurl and passes the response to Complete. The callback waits in m_callbacks until
 * Pump finds its response and runs it on the calling thread. The two threads meet in the queues
 * under m_mutex, and Wake ends the worker's wait after a queue or the stop flag has changed.
 * Refused requests take the same way back through Complete, so callers see one kind of delivery.
 */
#include "platform/CurlHttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>
#include <type_traits>

#include "platform/AtomicFile.h"
#include "platform/HttpRequestCheck.h"

namespace vx {

namespace {

constexpr const char* c_allowedProtocols = "http,https";
constexpr const char* c_curlLibrary = "libcurl.so.4";
// The longest single wait in multi_poll; socket activity, libcurl's own timers and Wake end it
// sooner.
constexpr int c_idlePollMs = 1000;

// libcurl, and the TLS, Kerberos, LDAP and SSH libraries it pulls in, are loaded on the first
// request: a run that sends none (most play sessions) neither maps nor relocates them.
struct CurlApi {
    CURLcode (*global_init)(long flags) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...) = nullptr;
    void (*easy_cleanup)(CURL* easy) = nullptr;
    const char* (*easy_strerror)(CURLcode code) = nullptr;
    curl_slist* (*slist_append)(curl_slist* list, const char* line) = nullptr;
    void (*slist_free_all)(curl_slist* list) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy) = nullptr;
    CURLMcode (*multi_perform)(CURLM* multi, int* running) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM* multi, int* queued) = nullptr;
    CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd fds[], unsigned count, int timeoutMs,
                            int* ready) = nullptr;
    CURLMcode (*multi_wakeup)(CURLM* multi) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM* multi) = nullptr;
    /// Empty once loaded; otherwise why it is not.
    std::string failure;
};

// Loads the library once, on the first call.
const CurlApi& Curl() {
    static const CurlApi api = [] {
        CurlApi a;
        // Never unloaded: its worker thread and handles live until the client goes.
        void* library = dlopen(c_curlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            a.failure = why ? why : std::string(c_curlLibrary) + " cannot be loaded";
            return a;
        }
        // Casts each symbol to the type of its slot, so the signatures are written once, in
        // CurlApi. The first missing name is kept as the failure; later ones do not replace it.
        auto find = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
            if (!slot && a.failure.empty()) a.failure = std::string(c_curlLibrary) + " has no " + name;
        };
        find(a.global_init, "curl_global_init");
        find(a.easy_init, "curl_easy_init");
        find(a.easy_setopt, "curl_easy_setopt");
        find(a.easy_getinfo, "curl_easy_getinfo");
        find(a.easy_cleanup, "curl_easy_cleanup");
        find(a.easy_strerror, "curl_easy_strerror");
        find(a.slist_append, "curl_slist_append");
        find(a.slist_free_all, "curl_slist_free_all");
        find(a.multi_init, "curl_multi_init");
        find(a.multi_add_handle, "curl_multi_add_handle");
        find(a.multi_remove_handle, "curl_multi_remove_handle");
        find(a.multi_perform, "curl_multi_perform");
        find(a.multi_info_read, "curl_multi_info_read");
        find(a.multi_poll, "curl_multi_poll");
        find(a.multi_wakeup, "curl_multi_wakeup");
        find(a.multi_cleanup, "curl_multi_cleanup");
        if (a.failure.empty() && a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            a.failure = "libcurl does not start";
        return a;
    }();
    return api;
}

std::string Lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

std::string SizeText(size_t bytes) {
    return std::to_string(bytes) + " bytes";
}

}  // namespace

// One request from queue to response. It is built on the main thread and belongs to the worker
// once queued. libcurl holds pointers to the object, its error buffer and its request body, so it
// lives on the heap and must not be copied or moved while the easy handle exists.
struct CurlHttpClient::Transfer {
    HttpRequestId id = 0;
    HttpRequest request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpResponse response;
    std::string reason;
    // Body bytes accepted so far, counted after libcurl has decoded a compressed body, whether
    // they went to the file or to memory.
    size_t received = 0;
    bool overCap = false;
    std::string writeError;
    std::unique_ptr<AtomicFile> file;

    // The easy handle goes first because it refers to the header list until it is cleaned up.
    ~Transfer() {
        if (easy) Curl().easy_cleanup(easy);
        if (headers) Curl().slist_free_all(headers);
    }

    // 0 until a status line has arrived, which is also what a failed connection reports.
    long Status() const {
        long status = 0;
        Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t length = size * count;
        // The inner min keeps the unsigned subtraction from wrapping. With a cap of 100 and 60
        // bytes received, 40 are left: a block of 40 passes, one of 41 sets overCap and is
        // refused.
        if (length > t->request.maxBodyBytes - std::min(t->received, t->request.maxBodyBytes)) {
            t->overCap = true;
            // Taking fewer bytes than offered makes libcurl abort the transfer with a general
            // write error; overCap and writeError let Finish tell the reasons apart.
            return 0;
        }
        t->received += length;
        // The body of an error answer goes to memory even for a download, so the caller can read
        // the server's message and the file does not receive it.
        if (t->file && t->Status() < 400) {
            if (!t->file->Write(data, length, t->writeError)) return 0;
        } else {
            t->response.body.append(data, length);
        }
        return length;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t length = size * count;
        std::string_view line = Trim(std::string_view(data, length));
        if (StartsWithNoCase(line, "http/")) {
            // A new answer begins (after a redirect or a "100 Continue"): only the last one counts.
            t->response.headers.clear();
            t->reason.clear();
            // In "HTTP/1.1 404 Not Found" the spaces at 8 and 12 bound the code, leaving "Not
            // Found" as the reason. An HTTP/2 status line has no reason text, so no second space
            // is found and reason stays empty.
            size_t code = line.find(' ');
            size_t reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
            if (reason != std::string_view::npos) t->reason = std::string(Trim(line.substr(reason + 1)));
            return length;
        }
        size_t colon = line.find(':');
        // Skips the blank line that ends the headers, and lines without a name.
        if (colon == std::string_view::npos || colon == 0) return length;
        std::string name = Lower(Trim(line.substr(0, colon)));
        std::string_view value = Trim(line.substr(colon + 1));
        // A repeated header is joined into one value: "a" followed by "b" gives "a, b". Names are
        // stored in lower case, so differently written repeats meet in the same entry.
        auto [it, inserted] = t->response.headers.try_emplace(name, value);
        if (!inserted) it->second.append(", ").append(value);
        return length;
    }

    /// Prepares the easy handle; returns "" or why it could not.
    std::string Setup() {
        easy = Curl().easy_init();
        if (!easy) return "cannot start a transfer";
        if (!request.downloadPath.empty()) {
            std::string error;
            // The download file is opened before the transfer is added, so an unusable path fails
            // the request before anything is sent.
            file = AtomicFile::Begin(request.downloadPath, error);
            if (!file) return error;
        }
        const HttpRequest& r = request;
        // RunWorker gets from a finished easy handle back to its Transfer through this pointer.
        Curl().easy_setopt(easy, CURLOPT_PRIVATE, this);
        Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        Curl().easy_setopt(easy, CURLOPT_URL, r.url.c_str());
        Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, c_allowedProtocols);
        Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, c_allowedProtocols);
        // Without this libcurl may use signals for timeouts, which does not suit a transfer on a
        // worker thread.
        Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r.maxRedirects > 0 ? 1L : 0L);
        Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, r.maxRedirects);
        // easy_setopt is variadic and converts nothing, so numbers must be passed in the exact
        // type the option reads: long here, curl_off_t for the _LARGE options. 2.5 seconds becomes
        // 2500L.
        Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                           static_cast<long>(r.connectTimeoutSeconds * 1000.0));
        if (r.lowSpeedSeconds > 0) {
            Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, r.lowSpeedBytesPerSecond);
            Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, r.lowSpeedSeconds);
        }
        // Zero or less leaves the option unset, so the transfer has no limit on its total time.
        if (r.totalTimeoutSeconds > 0.0)
            Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r.totalTimeoutSeconds * 1000.0));
        Curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
        Curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        Curl().easy_setopt(easy, CURLOPT_USERAGENT, "Vostrelanix/" VX_VERSION);
        Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        Curl().easy_setopt(easy, CURLOPT_WRITEDATA, this);
        Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        Curl().easy_setopt(easy, CURLOPT_HEADERDATA, this);

        for (const auto& [name, value] : r.headers) {
            // libcurl reads "Name:" as an order to leave the header out; "Name;" is its form for
            // sending a header with an empty value.
            std::string line = name + (value.empty() ? ";" : ": " + value);
            // On failure slist_append returns null and leaves the old list alone. Keeping the
            // result in grown first lets the destructor still free what was built.
            curl_slist* grown = Curl().slist_append(headers, line.c_str());
            if (!grown) return "cannot build the request headers";
            headers = grown;
        }
        if (headers) Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

        // POST, PUT and PATCH count as sending a body even when it is empty, so they go out with a
        // length of 0.
        bool sendsBody = !r.body.empty() || r.method == "POST" || r.method == "PUT" || r.method == "PATCH";
        if (r.method == "HEAD") Curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
        if (sendsBody) {
            // The explicit size allows zero bytes inside the body. POSTFIELDS does not copy the
            // data, so request.body must stay unchanged until the transfer is done.
            Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            Curl().easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
        }
        // POSTFIELDS turns the request into a POST, and without it libcurl sends a GET. The name
        // is set when neither fits: PUT, DELETE, or a GET that carries a body. A plain GET, a POST
        // and a HEAD need nothing here.
        if (r.method != "HEAD" && r.method != "POST" && (r.method != "GET" || sendsBody))
            Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        return {};
    }

    /// Fills the response from the transfer's outcome and commits or discards the download.
    void Finish(CURLcode result) {
        response.status = static_cast<int>(Status());
        if (result != CURLE_OK) {
            response.networkError = true;
            // The specific causes come first: stopping from OnBody reaches this point as a plain
            // write error, whose own text would hide the reason.
            if (overCap || result == CURLE_FILESIZE_EXCEEDED)
                response.error = "the response is larger than " + SizeText(request.maxBodyBytes);
            else if (!writeError.empty())
                response.error = writeError;
            else
                response.error = errorBuffer[0] != '\0' ? errorBuffer : Curl().easy_strerror(result);
        } else if (response.status >= 400) {
            response.httpError = true;
            response.error = "HTTP " + std::to_string(response.status) + (reason.empty() ? "" : " " + reason);
        }
        if (file) {
            // A failed commit turns a good answer into an error, so the caller is not told of a
            // file that is not there.
            if (response.Ok()) {
                std::string error;
                if (!file->Commit(error)) {
                    response.networkError = true;
                    response.error = error;
                }
            }
            // Lets go of the file before the response is handed over; one that was not committed
            // is discarded.
            file.reset();
        }
    }
};

CurlHttpClient::CurlHttpClient() = default;

// The worker is joined before anything it uses is freed. Transfers still queued are dropped next,
// and the multi handle goes last, after their easy handles.
CurlHttpClient::~CurlHttpClient() {
    if (!m_worker.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    Wake();
    m_worker.join();
    m_incoming.clear();
    if (m_multi) Curl().multi_cleanup(m_multi);
}

std::string CurlHttpClient::Start() {
    // The outcome of the first attempt is kept, so a failed start is not tried again and later
    // requests get the same reason.
    if (m_started) return m_startFailure;
    m_started = true;
    const CurlApi& api = Curl();
    if (!api.failure.empty()) {
        m_startFailure = "the HTTP client could not start: " + api.failure;
        return m_startFailure;
    }
    m_multi = api.multi_init();
    if (!m_multi) {
        m_startFailure = "the HTTP client could not start";
        return m_startFailure;
    }
    m_worker = std::thread([this] { RunWorker(); });
    return {};
}

void CurlHttpClient::Wake() {
    // The handle is null when no start has succeeded, as when a refused request is cancelled.
    if (m_multi) Curl().multi_wakeup(m_multi);
}

// The callback is stored before the checks because a refusal is delivered like a response: it
// waits for the next Pump and does not run inside Send.
HttpRequestId CurlHttpClient::Send(HttpRequest request, Callback onDone) {
    HttpRequestId id = m_nextId++;
    m_callbacks.emplace(id, std::move(onDone));
    std::string refusal = HttpRequestRefusal(request);
    if (refusal.empty()) refusal = Start();
    if (!refusal.empty()) {
        HttpResponse response;
        response.networkError = true;
        response.error = refusal;
        Complete(id, std::move(response));
        return id;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->request = std::move(request);
    {
        std::lock_guard lock(m_mutex);
        m_incoming.push_back(std::move(transfer));
    }
    Wake();
    return id;
}

void CurlHttpClient::Cancel(HttpRequestId id) {
    // An id that is unknown or already delivered ends here. Removing the callback is what silences
    // the request; the worker is told only so that it stops the transfer.
    if (m_callbacks.erase(id) == 0) return;
    {
        std::lock_guard lock(m_mutex);
        m_cancelled.push_back(id);
    }
    Wake();
}

void CurlHttpClient::Complete(HttpRequestId id, HttpResponse response) {
    {
        std::lock_guard lock(m_mutex);
        m_completed.emplace_back(id, std::move(response));
    }
    m_completedChanged.notify_all();
}

void CurlHttpClient::Pump() {
    // Taking the whole batch out under the lock lets the callbacks run without it, so they may
    // call Send or Cancel. Responses that arrive meanwhile wait for the next Pump.
    std::vector<std::pair<HttpRequestId, HttpResponse>> done;
    {
        std::lock_guard lock(m_mutex);
        done.swap(m_completed);
    }
    for (auto& [id, response] : done) {
        auto it = m_callbacks.find(id);
        if (it == m_callbacks.end()) continue;  // cancelled after it completed
        // The callback is moved out and its entry erased before the call, since the callback may
        // change the map; InFlight no longer counts the request by then.
        Callback callback = std::move(it->second);
        m_callbacks.erase(it);
        if (callback) callback(std::move(response));
    }
}

bool CurlHttpClient::PumpUntilIdle(double timeoutSeconds) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    for (;;) {
        Pump();
        if (m_callbacks.empty()) return true;
        std::unique_lock lock(m_mutex);
        // The condition is tested under the lock, so a response completed between Pump and this
        // wait is not missed. On timeout the lock is released first because Pump takes the same
        // mutex, and one last Pump delivers what came in at the end.
        if (!m_completedChanged.wait_until(lock, deadline, [this] { return !m_completed.empty(); })) {
            lock.unlock();
            Pump();
            return m_callbacks.empty();
        }
    }
}

void CurlHttpClient::RunWorker() {
    std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> active;
    // Does nothing for an id that has already finished, which happens when a cancel crosses the
    // completion.
    auto drop = [&](HttpRequestId id) {
        auto it = active.find(id);
        if (it == active.end()) return;
        Curl().multi_remove_handle(m_multi, it->second->easy);
        active.erase(it);  // discards an unfinished download
    };

    for (;;) {
        std::vector<std::unique_ptr<Transfer>> incoming;
        std::vector<HttpRequestId> cancelled;
        {
            std::lock_guard lock(m_mutex);
            // Transfers still active at this point are removed below without a response.
            if (m_stopping) break;
            incoming.swap(m_incoming);
            cancelled.swap(m_cancelled);
        }
        // New transfers are taken in before the cancels, so a request sent and cancelled between
        // two rounds is found in active and dropped.
        for (auto& transfer : incoming) {
            std::string problem = transfer->Setup();
            if (problem.empty() && Curl().multi_add_handle(m_multi, transfer->easy) != CURLM_OK)
                problem = "cannot start a transfer";
            if (!problem.empty()) {
                HttpResponse response;
                response.networkError = true;
                response.error = problem;
                Complete(transfer->id, std::move(response));
                continue;
            }
            HttpRequestId id = transfer->id;
            active.emplace(id, std::move(transfer));
        }
        for (HttpRequestId id : cancelled)
            drop(id);

        int running = 0;
        Curl().multi_perform(m_multi, &running);
        int queued = 0;
        while (CURLMsg* message = Curl().multi_info_read(m_multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            Curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            // The result is copied because the message is no longer valid once its handle is
            // removed.
            CURLcode result = message->data.result;
            Curl().multi_remove_handle(m_multi, message->easy_handle);
            transfer->Finish(result);
            HttpRequestId id = transfer->id;
            // The response is moved out before the erase destroys the Transfer that holds it.
            Complete(id, std::move(transfer->response));
            active.erase(id);
        }
        // A wakeup sent before this call is remembered and ends the wait at once, so a request
        // queued after the swap above does not sit for the full interval.
        Curl().multi_poll(m_multi, nullptr, 0, c_idlePollMs, nullptr);
    }

    for (auto& [id, transfer] : active)
        Curl().multi_remove_handle(m_multi, transfer->easy);
    active.clear();
}

}  // namespace vx
