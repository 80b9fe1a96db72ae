/*
 * Works purely on its arguments, at the two ends of a stream request. ParseVideoId cuts a link
 * into host, path and query, takes a candidate from them and lets IsVideoId decide whether it
 * counts. ChooseBestMuxedMp4 later scans a stream list once, skips entries that are not muxed MP4
 * or have no url, and keeps the largest.
 */
#include "platform/StreamResolver.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace vx {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool HasCodec(const std::string& codec) {
    return !codec.empty() && codec != "none";
}

}  // namespace

bool VideoStreamInfo::IsMuxed() const {
    return HasCodec(vcodec) && HasCodec(acodec);
}

bool StreamResolver::IsVideoId(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    // Taking unsigned char matters: isalnum is undefined for a negative char, which a non-ASCII
    // byte could otherwise become.
    return std::all_of(id.begin(), id.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

std::optional<std::string> StreamResolver::ParseVideoId(std::string_view link) {
    std::string_view rest;
    if (StartsWith(link, "https://"))
        rest = link.substr(8);
    else if (StartsWith(link, "http://"))
        rest = link.substr(7);
    else
        return std::nullopt;
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    const std::string host = Lower(rest.substr(0, slash));
    std::string_view path = rest.substr(slash);  // from the "/"
    std::string_view query;
    // The fragment goes first, so "/watch?v=abc#t=5" leaves the query "v=abc"; splitting at "?"
    // first would leave "#t=5" in the identifier.
    if (size_t hash = path.find('#'); hash != std::string_view::npos) path = path.substr(0, hash);
    if (size_t q = path.find('?'); q != std::string_view::npos) {
        query = path.substr(q + 1);
        path = path.substr(0, q);
    }

    std::string_view id;
    bool found = false;
    if (path == "/watch") {
        while (!query.empty() && !found) {
            size_t amp = query.find('&');
            // For the last pair amp is npos, and substr then takes all that remains.
            std::string_view pair = query.substr(0, amp);
            if (StartsWith(pair, "v=")) {
                id = pair.substr(2);
                found = true;
            }
            query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        }
    } else {
        const bool shortHost = host == "youtu.be" || host == "www.youtu.be";
        // "/" comes last because it matches every path: tried first, youtu.be/shorts/abc would
        // give "shorts/abc", which IsVideoId refuses.
        for (std::string_view prefix : {"/embed/", "/shorts/", "/v/", "/"}) {
            if (prefix == "/" && !shortHost) continue;
            if (StartsWith(path, prefix)) {
                id = path.substr(prefix.size());
                found = true;
                break;
            }
        }
    }
    // A trailing slash or further segment stays in id and is refused here, as is an empty "v=".
    if (!found || !IsVideoId(id)) return std::nullopt;
    return std::string(id);
}

std::optional<VideoStreamInfo> StreamResolver::ChooseBestMuxedMp4(
    const std::vector<VideoStreamInfo>& streams) {
    const VideoStreamInfo* best = nullptr;
    for (const VideoStreamInfo& s : streams) {
        if (s.ext != "mp4" || !s.IsMuxed() || s.url.empty()) continue;
        // The strict comparison keeps the earlier stream on a tie.
        if (!best || std::tie(s.height, s.width, s.tbr) > std::tie(best->height, best->width, best->tbr))
            best = &s;
    }
    if (!best) return std::nullopt;
    return *best;
}

}  // namespace vx
