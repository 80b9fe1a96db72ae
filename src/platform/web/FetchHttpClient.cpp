/*
 * Runs HTTP requests through the page's fetch(). Send() records the request in m_pending and the
 * client in Owners(), then starts the script, which enforces the time, speed and size limits and
 * ends by calling vx_fetch_done(). That function finds the client by id and passes the response to
 * OnBrowserDone(), which queues it in m_completed. Callbacks run only from Pump(), which also
 * writes downloads to their files. An id missing from Owners() or m_pending marks a transfer
 * nobody waits for, and its result is dropped.
 */
#include "platform/web/FetchHttpClient.h"

#include <emscripten.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/HttpRequestCheck.h"

namespace vx {
namespace {

// Request ids are unique across clients, so a transfer that ends after its client is gone finds
// no one and is dropped.
std::atomic<HttpRequestId> g_nextId{1};
// Maps each request id to the client that sent it. The pointers are not owning, so a client must
// remove its ids before it goes; its destructor does.
std::unordered_map<HttpRequestId, FetchHttpClient*>& Owners() {
    static std::unordered_map<HttpRequestId, FetchHttpClient*> owners;
    return owners;
}

// Whole mebibytes are shortened and other sizes stay exact: 16777216 gives "16 MiB", 1500000 gives
// "1500000 bytes".
std::string SizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Starts fetch() for a request; the outcome comes back through vx_fetch_done.
// clang-format off
EM_JS(void, vx_fetch_start,
      (double id, const char* method, const char* url, const char* headersJson, const uint8_t* body,
       int bodyLength, int sendBody, double headersMs, double lowSpeedBytes, double lowSpeedSeconds, double totalMs,
       double maxBytes),
      {
          var fetches = Module.vxFetches || (Module.vxFetches = {});
          var controller = new AbortController();
          var timers = [];
          var why = "";
          var finished = false;
          fetches[id] = controller;
          function stop(reason) {
              // The first reason wins. abort() makes the fetch reject with a general abort error,
              // and the catch handler at the end reports this text in its place.
              if (!why) why = reason;
              controller.abort();
          }
          function cleanup() {
              // Set before the result is handed over, so an error thrown during delivery reaches
              // the catch handler without delivering a second time.
              finished = true;
              timers.forEach(function(t) { clearTimeout(t); clearInterval(t); });
              delete fetches[id];
          }
          function deliver(status, networkError, bytes, headerText, reason, statusText) {
              cleanup();
              var size = bytes ? bytes.length : 0;
              // At least one byte is allocated, so an empty body still has a valid pointer.
              // vx_fetch_done() copies what it needs, which lets all four buffers be freed right
              // after it.
              var data = _malloc(Math.max(1, size));
              if (size) HEAPU8.set(bytes, data);
              var h = allocateUTF8(headerText);
              var e = allocateUTF8(reason);
              var s = allocateUTF8(statusText || "");
              _vx_fetch_done(id, status, networkError, data, size, h, e, s);
              _free(data);
              _free(h);
              _free(e);
              _free(s);
          }
          var init = {
              method: UTF8ToString(method),
              headers: JSON.parse(UTF8ToString(headersJson)),
              signal: controller.signal,
              redirect: "follow",
              credentials: "omit",
              cache: "no-store"
          };
          if (sendBody) init.body = HEAPU8.slice(body, body + bodyLength);
          if (totalMs > 0) timers.push(setTimeout(function() { stop("the transfer took longer than " + (totalMs / 1000) + " s"); }, totalMs));
          var headersTimer = setTimeout(function() { stop("no answer within " + (headersMs / 1000) + " s"); }, headersMs);
          timers.push(headersTimer);
          fetch(UTF8ToString(url), init).then(function(response) {
              // The headers are in, so only the total limit and the speed check apply from here.
              clearTimeout(headersTimer);
              var headerText = "";
              response.headers.forEach(function(value, name) { headerText += name + ": " + value + "\n"; });
              var chunks = [];
              var total = 0;
              var recent = 0;
              // Each window must bring in lowSpeedBytes times lowSpeedSeconds: with 100 bytes per
              // second over 10 s, a window with 999 bytes stops the transfer and one with 1000
              // goes on. The count restarts with each window.
              if (lowSpeedSeconds > 0) {
                  timers.push(setInterval(function() {
                      if (recent < lowSpeedBytes * lowSpeedSeconds)
                          stop("slower than " + lowSpeedBytes + " bytes per second for " + lowSpeedSeconds + " s");
                      recent = 0;
                  }, lowSpeedSeconds * 1000));
              }
              var reader = response.body ? response.body.getReader() : null;
              function join() {
                  var all = new Uint8Array(total);
                  var at = 0;
                  chunks.forEach(function(c) { all.set(c, at); at += c.length; });
                  return all;
              }
              function pump() {
                  if (!reader) return Promise.resolve();
                  return reader.read().then(function(part) {
                      if (part.done) return;
                      total += part.value.length;
                      recent += part.value.length;
                      // Checked before the piece is kept, so the stored body never passes the cap;
                      // a body of exactly maxBytes is accepted. OnBrowserDone() looks for the
                      // words "larger than" in this message, so the two must change together.
                      if (total > maxBytes) {
                          why = "the response is larger than " + maxBytes + " bytes";
                          controller.abort();
                          throw new Error(why);
                      }
                      chunks.push(part.value);
                      return pump();
                  });
              }
              return pump().then(function() {
                  deliver(response.status, 0, join(), headerText, "", response.statusText);
              });
          }).catch(function(e) {
              if (finished) return;
              deliver(0, 1, null, "", why || String(e && e.message ? e.message : e), "");
          });
      });

EM_JS(void, vx_fetch_abort, (double id), {
    var fetches = Module.vxFetches || {};
    if (fetches[id]) {
        // The rejection is handled only after the running C++ code has returned. By then the
        // caller has erased the id from Owners(), and vx_fetch_done() ignores it.
        fetches[id].abort();
        delete fetches[id];
    }
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void vx_fetch_done(double id, int status, int networkError, const char* body,
                                                   int bodyLength, const char* headers, const char* error,
                                                   const char* statusText) {
    auto requestId = static_cast<HttpRequestId>(id);
    auto it = Owners().find(requestId);
    if (it == Owners().end()) return;
    HttpResponse response;
    response.status = status;
    response.networkError = networkError != 0;
    response.error = error;
    response.body.assign(body, static_cast<size_t>(std::max(0, bodyLength)));
    std::istringstream lines(headers);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first ": ", so a value may contain further colons: "date: Mon 10:20" gives
        // the name "date" and the value "Mon 10:20".
        auto colon = line.find(": ");
        if (colon != std::string::npos) response.headers[line.substr(0, colon)] = line.substr(colon + 2);
    }
    // An error status is still an answer: the body and headers are kept and networkError stays
    // false. Status 404 gives "HTTP 404 Not Found", or "HTTP 404" when the server sends no status
    // text.
    if (!response.networkError && status >= 400) {
        response.httpError = true;
        response.error =
            "HTTP " + std::to_string(status) + (*statusText ? std::string(" ") + statusText : "");
    }
    it->second->OnBrowserDone(requestId, std::move(response));
}

FetchHttpClient::~FetchHttpClient() {
    for (auto& [id, pending] : m_pending) {
        vx_fetch_abort(static_cast<double>(id));
        Owners().erase(id);
    }
    for (auto& [id, response] : m_completed)
        Owners().erase(id);
}

HttpRequestId FetchHttpClient::Send(HttpRequest request, Callback onDone) {
    const HttpRequestId id = g_nextId++;
    Owners()[id] = this;
    const std::string refusal = HttpRequestRefusal(request);
    m_pending[id] = Pending{std::move(onDone), request};
    // A refused request never reaches the browser. Its failure is queued like any other result, so
    // the callback runs in Pump() and not inside Send().
    if (!refusal.empty()) {
        HttpResponse response;
        response.networkError = true;
        response.error = refusal;
        m_completed.emplace_back(id, std::move(response));
        return id;
    }
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [name, value] : request.headers)
        headers.push_back({name, value});
    // POST, PUT and PATCH send a body even when it is empty. GET and HEAD send none, because
    // fetch() throws when they are given one.
    const bool sendBody = (!request.body.empty() || request.method == "POST" || request.method == "PUT" ||
                           request.method == "PATCH") &&
                          request.method != "GET" && request.method != "HEAD";
    // A connect timeout of 10 s with a low-speed window of 20 s allows 30 s for the headers; with
    // no window, 30 s is added instead, giving 40 s.
    const double headersSeconds =
        request.connectTimeoutSeconds +
        (request.lowSpeedSeconds > 0 ? static_cast<double>(request.lowSpeedSeconds) : 30.0);
    vx_fetch_start(static_cast<double>(id), request.method.c_str(), request.url.c_str(),
                   headers.dump().c_str(), reinterpret_cast<const uint8_t*>(request.body.data()),
                   static_cast<int>(request.body.size()), sendBody ? 1 : 0, headersSeconds * 1000.0,
                   static_cast<double>(request.lowSpeedBytesPerSecond),
                   static_cast<double>(request.lowSpeedSeconds), request.totalTimeoutSeconds * 1000.0,
                   static_cast<double>(request.maxBodyBytes));
    return id;
}

void FetchHttpClient::Cancel(HttpRequestId id) {
    if (m_pending.erase(id) == 0) return;
    vx_fetch_abort(static_cast<double>(id));
    Owners().erase(id);
}

// The request stays in m_pending until Pump() delivers it, so InFlight() still counts it and
// Cancel() can still drop it.
void FetchHttpClient::OnBrowserDone(HttpRequestId id, HttpResponse response) {
    Owners().erase(id);
    if (!m_pending.count(id)) return;
    if (response.networkError && response.error.find("larger than") != std::string::npos)
        response.error = "the response is larger than " + SizeText(m_pending[id].request.maxBodyBytes);
    m_completed.emplace_back(id, std::move(response));
}

void FetchHttpClient::Pump() {
    std::vector<std::pair<HttpRequestId, HttpResponse>> done;
    // Taken out first because a callback may call Send(), and a refused request is added to
    // m_completed at once. Such results wait for the next Pump().
    done.swap(m_completed);
    for (auto& [id, response] : done) {
        auto it = m_pending.find(id);
        if (it == m_pending.end()) continue;  // cancelled after it completed
        Pending pending = std::move(it->second);
        // Removed before the callback runs, so InFlight() no longer counts this request there and
        // cancelling its own id does nothing.
        m_pending.erase(it);
        Owners().erase(id);
        const auto& target = pending.request.downloadPath;
        if (!target.empty()) {
            if (response.Ok()) {
                std::string error;
                // A written download arrives with an empty body, since the file holds it. A failed
                // write turns a good answer into a network error.
                if (AtomicFile::WriteWhole(target, response.body, error)) {
                    response.body.clear();
                } else {
                    response.networkError = true;
                    response.error = error;
                    response.body.clear();
                }
            }
        }
        if (pending.callback) pending.callback(std::move(response));
    }
}

// The timeout is ignored: waiting here would hold up the event loop that delivers the results.
bool FetchHttpClient::PumpUntilIdle(double) {
    Pump();
    return InFlight() == 0;
}

}  // namespace vx
