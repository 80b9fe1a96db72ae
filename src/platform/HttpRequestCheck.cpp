/*
 * Checks an outgoing HTTP request before it is sent and names the first fault found, in the order
 * URL, method, headers, download path. An empty result lets the request go.
 */
#include "platform/HttpRequestCheck.h"

#include <algorithm>
#include <cctype>

namespace vx {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

/// Control characters (and, unless allowed, blanks); CR and LF would start a new header.
bool HasControlCharacters(std::string_view text, bool allowBlanks) {
    return std::any_of(text.begin(), text.end(), [allowBlanks](unsigned char c) {
        if (allowBlanks && (c == ' ' || c == '\t')) return false;
        // Bytes above 0x7f pass, so UTF-8 text in a header value is accepted.
        return c <= 0x20 || c == 0x7f;
    });
}

}  // namespace

bool IsHttpToken(std::string_view text) {
    // all_of() is true for an empty range, so an empty method or header name needs its own
    // refusal.
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) ||
               std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    });
}

std::string HttpRequestRefusal(const HttpRequest& request) {
    if (!StartsWithNoCase(request.url, "http://") && !StartsWithNoCase(request.url, "https://"))
        return "refused: only http and https URLs are allowed";
    if (HasControlCharacters(request.url, false))
        return "refused: the URL contains blanks or control characters";
    if (!IsHttpToken(request.method)) return "refused: invalid HTTP method";
    for (const auto& [name, value] : request.headers) {
        if (!IsHttpToken(name)) return "refused: invalid header name";
        if (HasControlCharacters(value, true))
            return "refused: header " + name + " contains control characters";
    }
    // A path ending in a slash, such as "videos/", has an empty filename().
    if (!request.downloadPath.empty() && request.downloadPath.filename().empty())
        return "refused: the download path is not a file name";
    return {};
}

}  // namespace vx
