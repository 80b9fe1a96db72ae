#pragma once
// The one check of an outgoing HTTP request, used by every HTTP client (libcurl on the desktop,
// fetch() in the browser) before anything is sent, so both refuse the same requests alike.

#include <string>
#include <string_view>

#include "platform/HttpClient.h"

namespace vx {

/// Why `request` must not be sent, as "refused: ..." for the log, or "" when it may be: an
/// http:// or https:// URL without blanks or control characters, a method and header names that
/// are HTTP tokens, header values without control characters other than blanks, and a download
/// path (when set) that names a file.
std::string HttpRequestRefusal(const HttpRequest& request);

/// Whether `text` is an HTTP token (RFC 9110): what a method or a header name may consist of.
bool IsHttpToken(std::string_view text);

}  // namespace vx
