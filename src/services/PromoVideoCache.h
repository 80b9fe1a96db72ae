#pragma once
// The promotion video cache: files directly in the data folder, one per video, each holding the
// whole body of one successful download that opened as a video. An existing file counts as
// cached; a cached file that fails to play is removed (Forget), so that the next run fetches it
// again.
//
// Cache names come from the remote configuration, so they are outside input. A direct link's name
// is the last segment of its path (everything after the last "/" before any "?" query or "#"
// fragment, which never name the file); a video-site
// entry's name is its identifier followed by ".mp4". A name is refused (Refusal() says why) when
// it is empty, "." or "..", starts with "." (the cache's own temporary files), holds a backslash,
// a NUL or another control character, is longer than 200 bytes, or names one of the game's own
// files in the data folder (the saved data, the folder's lock, the clock, the remote values, the
// event files and queues); an
// identifier must be 1 to 64 letters, digits, "-" and "_". A name without "/" that passes these
// rules can only be a file directly in the data folder.
//
// Download() fetches a link with the HTTP client (the whole body in memory, http and https only,
// the size cap, redirect bound, connect timeout and low-speed abort from the app settings under
// "/cross_promo") and writes the body in one step: a temporary file in the data folder, synced
// and renamed over the cache name, so a crash or a kill never leaves a partial file that would
// count as cached. Fetch() adds the check: the body goes to a hidden file first (".<name>.part-
// unchecked", which the start-up sweep of part files removes after a kill) and is moved into the
// cache only once it opens as a video no larger than the player's limit. Main thread only;
// `done` runs on the main thread in a later frame.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Routine.h"

namespace vx {

class PromoVideoCache {
public:
    static constexpr size_t c_maxNameBytes = 200;
    static constexpr size_t c_defaultMaxVideoBytes = 64u << 20;

    /// Why `name` may not be a cache file name, or "" when it may.
    static std::string Refusal(std::string_view name);
    /// Why `id` is not a usable video-site identifier, or "".
    static std::string IdRefusal(std::string_view id);

    /// The last segment of the link's path: everything after its last "/", the "?" query and the
    /// "#" fragment left out.
    static std::string LastSegment(std::string_view link);

    using Done = std::function<void(bool ok, const std::string& error)>;
    /// GETs `link` and, on success, writes its body to `file`. `ok` false: `error` is the request's
    /// error text (a network or HTTP error, a body over the cap) or why the file could not be
    /// written; no file is written then.
    static void Download(const std::string& link, const std::filesystem::path& file, Done done);

    struct Outcome {
        bool done = false, ok = false;
        std::string error;
    };
    /// Downloads `link` as Download does, then checks the file before it takes the cache name:
    /// it must open with the run's video player as a video (the player refuses one larger than
    /// its limit). A body that is no such video is deleted and reported in `outcome`, which is
    /// filled when the routine ends. Without a video player the file is taken unchecked.
    static Routine Fetch(std::string link, std::filesystem::path file, std::shared_ptr<Outcome> outcome);

    /// Removes the cache file `file` that failed to play, so that it is fetched again; logged.
    static void Forget(const std::filesystem::path& file, const std::string& why);
};

}  // namespace vx
