#include "platform/CurlHttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/LocalHttpServer.h"
#include "platform/ScratchFolder.h"

namespace vx {
namespace {

using test_support::LocalHttpServer;
using test_support::ScratchFolder;

constexpr double c_patience = 10.0;  // seconds a test waits for an answer from 127.0.0.1

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Waits (polling) until `done` holds or the patience runs out.
template <class Predicate>
bool Eventually(Predicate done) {
    // A steady clock, so a change of the system time cannot stretch or cut the wait. The condition
    // is tested before the deadline, so it gets at least one look.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(c_patience);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The server's handlers capture this and use the video and the flags, from the server's side of
// the connection. The members' order therefore matters: video and flags are declared before the
// server, so they are built before it and destroyed after it. The client comes last and is
// destroyed first.
class HttpClientTest : public testing::Test {
protected:
    HttpClientTest()
        : m_server([this](httplib::Server& s) {
              s.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
                  res.set_header("X-Game", "Vostrelanix");
                  // Sends the request's own header back, so a test can see that it reached the
                  // server.
                  res.set_header("X-Echo", req.get_header_value("X-Req"));
                  res.set_content("hello", "text/plain");
              });
              s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
                  res.set_content(req.method + ":" + req.get_header_value("Content-Type") + ":" + req.body,
                                  "text/plain");
              });
              s.Put("/echo", [](const httplib::Request& req, httplib::Response& res) {
                  res.set_content(req.method + ":" + req.body, "text/plain");
              });
              s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
                  res.status = 404;
                  res.set_content("no such level", "text/plain");
              });
              s.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
                  res.status = 500;
                  res.set_content("server is tired", "text/plain");
              });
              s.Get("/redirect",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
              s.Get("/redirect-to-file", [](const httplib::Request&, httplib::Response& res) {
                  res.set_redirect("file:///etc/hostname");
              });
              s.Get("/video", [this](const httplib::Request&, httplib::Response& res) {
                  res.set_content(m_video, "video/mp4");
              });
              s.Get("/video-chunked", [this](const httplib::Request&, httplib::Response& res) {
                  res.set_chunked_content_provider(
                      "video/mp4", [this](size_t offset, httplib::DataSink& sink) {
                          // The offset counts the bytes already sent. The 65536 byte video goes
                          // out in 16 chunks of 4096, and the call with offset 65536 ends the body
                          // properly. The client is never told the total length.
                          if (offset >= m_video.size()) {
                              sink.done();
                              return true;
                          }
                          size_t n = std::min<size_t>(4096, m_video.size() - offset);
                          return sink.write(m_video.data() + offset, n);
                      });
              });
              // Promises the whole video, sends a quarter of it, then drops the connection.
              s.Get("/drop", [this](const httplib::Request&, httplib::Response& res) {
                  res.set_content_provider(m_video.size(), "video/mp4",
                                           [this](size_t offset, size_t, httplib::DataSink& sink) {
                                               // The first call has offset 0 and sends 16384 bytes.
                                               // The second has offset 16384, a quarter of the
                                               // video, and returning false there breaks off the
                                               // promised body.
                                               if (offset >= m_video.size() / 4) return false;
                                               return sink.write(m_video.data(), m_video.size() / 4);
                                           });
              });
              // A byte every 20 ms until the client goes away or the test ends.
              s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
                  // Set when the request arrives, before any byte of the body, so tests can wait
                  // for a transfer that is really under way.
                  m_slowStarted = true;
                  res.set_chunked_content_provider(
                      "application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                          std::this_thread::sleep_for(std::chrono::milliseconds(20));
                          // A failed write means the client has gone. Recording that here lets
                          // tests see from the server's side that a transfer was stopped.
                          if (m_finishing || !sink.write("x", 1)) {
                              m_slowEnded = true;
                              return false;
                          }
                          return true;
                      });
              });
          }) {}

    // Runs before any member is destroyed, so a handler still in its trickle loop sees the flag
    // within about 20 ms and returns instead of keeping the server busy.
    ~HttpClientTest() override { m_finishing = true; }

    /// Sends and waits for the answer.
    HttpResponse Fetch(HttpRequest request) {
        std::optional<HttpResponse> answer;
        m_http.Send(std::move(request), [&](HttpResponse response) { answer = std::move(response); });
        // The callback writes into a local variable, so pumping has to happen here, before the
        // function returns.
        EXPECT_TRUE(m_http.PumpUntilIdle(c_patience));
        // Without an answer the caller gets a default response; the failed expectation above has
        // already marked the test.
        return answer.value_or(HttpResponse{});
    }

    HttpRequest Get(const std::string& path) {
        HttpRequest request;
        request.url = m_server.Url(path);
        return request;
    }

    static std::string MakeVideo() {
        std::string video;
        // The alphabet repeats every 26 characters, and 4096 is not a multiple of 26, so a lost or
        // swapped chunk changes the content and not only the length.
        for (size_t i = 0; i < 64 * 1024; ++i)
            video.push_back(static_cast<char>('a' + i % 26));
        return video;
    }

    const std::string m_video = MakeVideo();
    std::atomic<bool> m_slowStarted{false};
    std::atomic<bool> m_slowEnded{false};
    std::atomic<bool> m_finishing{false};
    LocalHttpServer m_server;
    CurlHttpClient m_http;
};

TEST_F(HttpClientTest, GetDeliversStatusBodyAndLowerCaseHeadersInPump) {
    HttpRequest request = Get("/hello");
    request.headers.emplace_back("X-Req", "jump");
    bool called = false;
    HttpResponse answer;
    m_http.Send(request, [&](HttpResponse response) {
        called = true;
        answer = std::move(response);
    });
    // Even if the server has answered by now, the callback waits for the pump, and the request
    // counts as in flight until then.
    EXPECT_FALSE(called);
    EXPECT_EQ(m_http.InFlight(), 1u);
    ASSERT_TRUE(m_http.PumpUntilIdle(c_patience));
    ASSERT_TRUE(called);
    EXPECT_TRUE(answer.Ok()) << answer.error;
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "hello");
    // The server sent "X-Game"; the client stores header names in lower case, so lookups must use
    // that form.
    EXPECT_EQ(answer.headers["x-game"], "Vostrelanix");
    EXPECT_EQ(answer.headers["x-echo"], "jump");
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(m_http.InFlight(), 0u);
}

TEST_F(HttpClientTest, SendsBodiesWithTheirMethod) {
    HttpRequest post = Get("/echo");
    post.method = "POST";
    post.body = R"({"event":"level_start"})";
    post.headers.emplace_back("Content-Type", "application/json");
    EXPECT_EQ(Fetch(post).body, R"(POST:application/json:{"event":"level_start"})");

    // A copy of the POST, so it still carries the Content-Type header; the PUT route just doesn't
    // echo it.
    HttpRequest put = post;
    put.method = "PUT";
    put.body = "coins=5";
    EXPECT_EQ(Fetch(put).body, "PUT:coins=5");
}

TEST_F(HttpClientTest, ErrorStatusesAreHttpErrorsWithTheirBody) {
    HttpResponse missing = Fetch(Get("/missing"));
    // The server did answer, so this is an HTTP error and not a network error, and the text it
    // sent remains readable.
    EXPECT_TRUE(missing.httpError);
    EXPECT_FALSE(missing.networkError);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error, "HTTP 404 Not Found");
    EXPECT_EQ(missing.body, "no such level");
}

TEST_F(HttpClientTest, FollowsRedirectsButOnlyToHttp) {
    HttpResponse redirected = Fetch(Get("/redirect"));
    EXPECT_TRUE(redirected.Ok()) << redirected.error;
    EXPECT_EQ(redirected.body, "hello");
    // Only the headers of the final answer are delivered; the redirect's own Location header must
    // not be mixed in.
    EXPECT_EQ(redirected.headers.count("location"), 0u);

    HttpResponse toFile = Fetch(Get("/redirect-to-file"));
    // The first answer was a valid redirect, but its target is not HTTP, so the request as a whole
    // ends as a network error with no file content in the body.
    EXPECT_TRUE(toFile.networkError);
    EXPECT_EQ(toFile.body, "");
}

TEST_F(HttpClientTest, RefusesRequestsThatCouldDoSomethingElse) {
    struct Case {
        const char* what;
        HttpRequest request;
    };
    std::vector<Case> cases;
    // Every case starts from a request for "/hello", which succeeds as it stands, and changes one
    // thing, so a refusal can only come from that change.
    auto add = [&](const char* what, auto change) {
        HttpRequest request = Get("/hello");
        change(request);
        cases.push_back({what, request});
    };
    add("file URL", [](HttpRequest& r) { r.url = "file:///etc/hostname"; });
    add("ftp URL", [](HttpRequest& r) { r.url = "ftp://127.0.0.1/level.json"; });
    add("no scheme", [](HttpRequest& r) { r.url = "127.0.0.1/hello"; });
    add("blank in URL", [&](HttpRequest& r) { r.url = m_server.Url("/hel lo"); });
    // CR LF ends a line in HTTP, so sent as it is, this URL would add a header line of its own to
    // the request.
    add("newline in URL", [&](HttpRequest& r) { r.url = m_server.Url("/hello\r\nX-Injected: 1"); });
    add("header injection", [](HttpRequest& r) { r.headers.emplace_back("X-Req", "a\r\nX-Injected: 1"); });
    add("bad header name", [](HttpRequest& r) { r.headers.emplace_back("X Req", "a"); });
    add("bad method", [](HttpRequest& r) { r.method = "GET /evil HTTP/1.1\r\n"; });
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpResponse answer = Fetch(c.request);
        EXPECT_TRUE(answer.networkError);
        // Status 0 means that no HTTP answer was received.
        EXPECT_EQ(answer.status, 0);
        EXPECT_NE(answer.error.find("refused"), std::string::npos) << answer.error;
    }
}

TEST_F(HttpClientTest, NoServerIsANetworkError) {
    LocalHttpServer gone([](httplib::Server&) {});
    // The URL is taken while the server is up; after Stop it points to a port where this server no
    // longer listens.
    std::string url = gone.Url("/hello");
    gone.Stop();
    HttpRequest request;
    request.url = url;
    HttpResponse answer = Fetch(request);
    EXPECT_TRUE(answer.networkError);
    EXPECT_FALSE(answer.httpError);
    EXPECT_EQ(answer.status, 0);
    EXPECT_FALSE(answer.error.empty());
}

TEST_F(HttpClientTest, BodiesOverTheCapFailWhetherTheirLengthIsKnownOrNot) {
    for (const char* path : {"/video", "/video-chunked"}) {
        SCOPED_TRACE(path);
        HttpRequest request = Get(path);
        // The video has 65536 bytes. With "/video" the announced length already exceeds the cap;
        // with "/video-chunked" only counting helps, and the third chunk (12288 bytes in all)
        // crosses it.
        request.maxBodyBytes = 10'000;
        HttpResponse answer = Fetch(request);
        EXPECT_TRUE(answer.networkError);
        EXPECT_NE(answer.error.find("larger than 10000 bytes"), std::string::npos) << answer.error;
        EXPECT_LE(answer.body.size(), 10'000u);

        // The cap is inclusive: a body of exactly that size still arrives whole.
        request.maxBodyBytes = m_video.size();
        EXPECT_EQ(Fetch(request).body, m_video);
    }
}

TEST_F(HttpClientTest, ATransferThatStallsIsAborted) {
    HttpRequest request = Get("/slow");
    // The route sends a byte every 20 ms, about 50 per second, far below the 1000 required. After
    // roughly one second the client has to give up; otherwise this endless body would use up the
    // whole patience.
    request.lowSpeedBytesPerSecond = 1000;
    request.lowSpeedSeconds = 1;
    HttpResponse answer = Fetch(request);
    EXPECT_TRUE(answer.networkError);
    EXPECT_FALSE(answer.error.empty());
}

TEST_F(HttpClientTest, DownloadReplacesTheFileAndLeavesNothingElse) {
    ScratchFolder folder;
    std::filesystem::path target = folder.Path() / "promo.mp4";
    std::ofstream(target) << "an older video";
    for (const char* path : {"/video", "/video-chunked"}) {
        SCOPED_TRACE(path);
        HttpRequest request = Get(path);
        request.downloadPath = target;
        HttpResponse answer = Fetch(request);
        EXPECT_TRUE(answer.Ok()) << answer.error;
        // The content goes to the file alone and is not kept in memory as a body too.
        EXPECT_EQ(answer.body, "");
        EXPECT_EQ(ReadAll(target), m_video);
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"promo.mp4"});
    }
}

TEST_F(HttpClientTest, AFailedDownloadLeavesNoFileAndKeepsTheOldOne) {
    ScratchFolder folder;
    struct Case {
        const char* path;
        size_t cap;
        bool httpError;
    };
    // A cap of 1 << 20 bytes is far above the 65536 of the video, so the first three cases fail
    // for the reason their path gives. The last fails on its cap of 1000, which the first chunk
    // already passes.
    const Case cases[] = {
        {"/drop", 1u << 20, false},
        {"/fail", 1u << 20, true},
        {"/missing", 1u << 20, true},
        {"/video-chunked", 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest request = Get(c.path);
        request.downloadPath = folder.Path() / "fresh.mp4";
        request.maxBodyBytes = c.cap;
        HttpResponse answer = Fetch(request);
        EXPECT_FALSE(answer.Ok());
        EXPECT_EQ(answer.httpError, c.httpError);
        EXPECT_FALSE(answer.error.empty());
        EXPECT_TRUE(folder.Entries().empty());

        // The same failure once more, now with an older file in the target's place, which must
        // survive unchanged.
        std::ofstream(folder.Path() / "kept.mp4") << "the video we had";
        request.downloadPath = folder.Path() / "kept.mp4";
        EXPECT_FALSE(Fetch(request).Ok());
        EXPECT_EQ(ReadAll(folder.Path() / "kept.mp4"), "the video we had");
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"kept.mp4"});
        // The next case expects an empty folder again.
        std::filesystem::remove(folder.Path() / "kept.mp4");
    }

    HttpResponse fail = Fetch([&] {
        HttpRequest request = Get("/fail");
        request.downloadPath = folder.Path() / "fresh.mp4";
        return request;
    }());
    // Although a download path was set, the text of an error answer is delivered as the body and
    // not written to the file.
    EXPECT_EQ(fail.body, "server is tired");

    HttpRequest nowhere = Get("/video");
    // The client does not create the folder; it reports the path it could not write to.
    nowhere.downloadPath = folder.Path() / "no-such-folder" / "promo.mp4";
    HttpResponse answer = Fetch(nowhere);
    EXPECT_TRUE(answer.networkError);
    EXPECT_NE(answer.error.find("no-such-folder"), std::string::npos) << answer.error;
}

TEST_F(HttpClientTest, ACancelledRequestNeverCallsBackAndStopsItsTransfer) {
    ScratchFolder folder;
    HttpRequest request = Get("/slow");
    request.downloadPath = folder.Path() / "slow.bin";
    bool called = false;
    HttpRequestId id = m_http.Send(request, [&](HttpResponse) { called = true; });
    // Without this wait the cancel could come before the transfer had begun, and nothing would
    // show that a running one is stopped.
    ASSERT_TRUE(Eventually([&] { return m_slowStarted.load(); }));
    m_http.Cancel(id);
    EXPECT_EQ(m_http.InFlight(), 0u);
    // The fixture is not finishing yet, so the route can only have ended because its write failed,
    // which means the connection was really closed.
    EXPECT_TRUE(Eventually([&] { return m_slowEnded.load(); }));
    // A patience of zero is enough because nothing is in flight any more.
    EXPECT_TRUE(m_http.PumpUntilIdle(0.0));
    EXPECT_FALSE(called);
    // Polled, because the part file need not be gone yet when Cancel returns.
    EXPECT_TRUE(Eventually([&] { return folder.Entries().empty(); }));

    m_http.Cancel(id);  // twice, or an id that never was, is harmless
    m_http.Cancel(12345);
    EXPECT_EQ(Fetch(Get("/hello")).body, "hello");
}

TEST_F(HttpClientTest, ShutdownAbortsTransfersWithoutCallbacksOrLeftovers) {
    ScratchFolder folder;
    bool called = false;
    {
        // A client of its own, so that the end of the scope destroys it while "/slow" is still
        // sending.
        CurlHttpClient http;
        HttpRequest request = Get("/slow");
        request.downloadPath = folder.Path() / "slow.bin";
        http.Send(request, [&](HttpResponse) { called = true; });
        // This one may well be complete by then, but without a pump its callback must not run, not
        // even from the destructor.
        http.Send(Get("/hello"), [&](HttpResponse) { called = true; });
        ASSERT_TRUE(Eventually([&] { return m_slowStarted.load(); }));
    }
    EXPECT_FALSE(called);
    // Checked at once and not polled: the destructor has to have removed the part file before it
    // returns.
    EXPECT_TRUE(folder.Entries().empty());
    EXPECT_TRUE(Eventually([&] { return m_slowEnded.load(); }));
}

TEST_F(HttpClientTest, CallbacksMaySendFurtherRequests) {
    std::string second;
    m_http.Send(Get("/hello"), [&](HttpResponse) {
        // Sent from inside the pump, so the client must accept new requests while it delivers
        // answers, and the pump must go on until this second request is done too.
        m_http.Send(Get("/redirect"), [&](HttpResponse response) { second = response.body; });
    });
    EXPECT_TRUE(m_http.PumpUntilIdle(c_patience));
    EXPECT_EQ(second, "hello");
}

}  // namespace
}  // namespace vx
