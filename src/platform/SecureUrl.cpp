/*
 * Decides by string tests alone, without looking up any name, whether a URL is https or plain http
 * to this machine. IsSecureOrLoopbackUrl lowercases the URL, tests the scheme, narrows an http URL
 * to its host and lets IsLoopbackHost judge that. Whatever fits no accepted form gives false.
 */
#include "platform/SecureUrl.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vx {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.x.y.z, all four parts decimal numbers.
    if (!host.starts_with("127.")) return false;
    int dots = 0;
    bool digitBefore = false;
    for (char c : host) {
        if (c == '.') {
            if (!digitBefore) return false;
            ++dots;
            digitBefore = false;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            digitBefore = true;
        } else {
            return false;
        }
    }
    return dots == 3 && digitBefore;
}

}  // namespace

bool IsSecureOrLoopbackUrl(std::string_view url) {
    const std::string lower = Lower(url);
    if (lower.starts_with("https://")) return lower.size() > 8;
    if (!lower.starts_with("http://")) return false;
    std::string_view authority = std::string_view(lower).substr(7);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // No user part: "http://127.0.0.1@evil.example/" goes to evil.example.
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    // An IPv6 host has colons of its own, so it ends at its bracket and not at the first colon.
    if (host.starts_with("[")) {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return IsLoopbackHost(host);
}

}  // namespace vx
