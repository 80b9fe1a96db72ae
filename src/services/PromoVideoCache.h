#pragma once
// The promotion video cache: files directly in the data folder, one per video, each holding the
// whole body of one successful download. An existing file counts as cached; nothing is ever
// deleted.
//
// Cache names come from the remote configuration, so they are outside input. A direct link's name
// is its last segment (everything after the last "/", a query part included); a video-site
// entry's name is its identifier followed by ".mp4". A name is refused (Refusal() says why) when
// it is empty, "." or "..", starts with "." (the cache's own temporary files), holds a backslash,
// a NUL or another control character, is longer than 200 bytes, or names one of the game's own
// files in the data folder (the saved data, the clock, the remote values, the event queues); an
// identifier must be 1 to 64 letters, digits, "-" and "_". A name without "/" that passes these
// rules can only be a file directly in the data folder.
//
// Download() fetches a link with the HTTP client (the whole body in memory, http and https only,
// the size cap, redirect bound, connect timeout and low-speed abort from the app settings under
// "/cross_promo") and writes the body in one step: a temporary file in the data folder, synced
// and renamed over the cache name, so a crash or a kill never leaves a partial file that would
// count as cached. Main thread only; `done` runs on the main thread in a later frame.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vx {

class PromoVideoCache {
public:
    static constexpr size_t c_maxNameBytes = 200;
    static constexpr size_t c_defaultMaxVideoBytes = 64u << 20;

    /// Why `name` may not be a cache file name, or "" when it may.
    static std::string Refusal(std::string_view name);
    /// Why `id` is not a usable video-site identifier, or "".
    static std::string IdRefusal(std::string_view id);

    /// The link's last segment: everything after its last "/".
    static std::string LastSegment(std::string_view link);

    using Done = std::function<void(bool ok, const std::string& error)>;
    /// GETs `link` and, on success, writes its body to `file`. `ok` false: `error` is the request's
    /// error text (a network or HTTP error, a body over the cap) or why the file could not be
    /// written; no file is written then.
    static void Download(const std::string& link, const std::filesystem::path& file, Done done);
};

}  // namespace vx
