/*
 * Judges a link by its text alone, matching the scheme case-sensitively and contacting nothing.
 */
#include "platform/LinkOpener.h"

#include <algorithm>

namespace vx {

bool LinkOpener::IsOpenable(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
    if (url[scheme.size()] == '/') return false;  // no host
    // Taken as unsigned, bytes from 0x80 up pass; as negative chars they would count as control
    // characters.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

}  // namespace vx
