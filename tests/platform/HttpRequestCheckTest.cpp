// The one check that both HTTP clients (libcurl, fetch) make before sending.

#include "platform/HttpRequestCheck.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(HttpRequestCheckTest, RefusesWhatNeitherClientMaySend) {
    struct Case {
        const char* name;
        HttpRequest request;
        const char* refusal;  // "" when it may be sent
    };
    // Builds each request from the same sendable one and changes a single thing in it, so a
    // refusal can be put down to that change; the empty change of "plain GET" proves that the
    // starting point itself passes.
    auto with = [](auto change) {
        HttpRequest r;
        r.url = "https://example.com/a?b=c";
        change(r);
        return r;
    };
    const Case cases[] = {
        {"plain GET", with([](HttpRequest&) {}), ""},
        {"upper-case scheme", with([](HttpRequest& r) { r.url = "HTTP://example.com/"; }), ""},
        {"header with blanks", with([](HttpRequest& r) {
             r.headers = {{"X-Note", "a b\tc"}};
         }),
         ""},
        {"file URL", with([](HttpRequest& r) { r.url = "file:///etc/passwd"; }), "only http and https"},
        {"scheme-less", with([](HttpRequest& r) { r.url = "example.com"; }), "only http and https"},
        {"blank in URL", with([](HttpRequest& r) { r.url = "https://example.com/a b"; }),
         "blanks or control"},
        {"line break in URL", with([](HttpRequest& r) { r.url = "https://e.com/\r\nX: y"; }),
         "blanks or control"},
        {"method with a blank", with([](HttpRequest& r) { r.method = "GET /"; }), "invalid HTTP method"},
        {"empty method", with([](HttpRequest& r) { r.method = ""; }), "invalid HTTP method"},
        {"header name with colon", with([](HttpRequest& r) {
             r.headers = {{"X:Y", "1"}};
         }),
         "invalid header name"},
        {"header value injecting", with([](HttpRequest& r) {
             r.headers = {{"X", "1\r\nCookie: a"}};
         }),
         "contains control characters"},
        {"header value with NUL", with([](HttpRequest& r) {
             // The length 2 keeps the NUL in the value; built from the bare literal, the string
             // would end after "1" and the case would test an ordinary header.
             r.headers = {{"X", std::string("1\0", 2)}};
         }),
         "contains control characters"},
        {"download to a folder", with([](HttpRequest& r) { r.downloadPath = "cache/"; }), "not a file name"},
    };
    for (const Case& c : cases) {
        const std::string refusal = HttpRequestRefusal(c.request);
        // An empty expected text means that the request must pass, which the check reports with an
        // empty string.
        if (*c.refusal == '\0') {
            EXPECT_EQ(refusal, "") << c.name;
        } else {
            // rfind with position 0 can match at the start alone, so this tests for the prefix;
            // the next line then looks for the reason anywhere in the message, which leaves its
            // full wording free.
            EXPECT_EQ(refusal.rfind("refused: ", 0), 0u) << c.name << ": " << refusal;
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.name << ": " << refusal;
        }
    }
}

}  // namespace
}  // namespace vx
