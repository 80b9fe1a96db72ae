#pragma once
// The video-site stream resolver: turns the identifier of a video on the public video site into
// the list of its downloadable streams, and picks the one the promotion window can play.
//
// GetStreams() returns at once; the answer (the streams, or a failure with a reason) arrives in a
// later Pump() on the main thread, exactly once unless the request is cancelled. The desktop asks
// the `yt-dlp` program (YtDlpStreamResolver); a build without a resolver registers none, and the
// game then treats every video-site entry as a failed resolution.
//
// ParseVideoId() and ChooseBestMuxedMp4() are plain functions of the data: they need no service.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

/// One downloadable stream of a video, as the site lists it.
struct VideoStreamInfo {
    std::string url;
    /// Container: "mp4", "webm", ...
    std::string ext;
    /// Codecs; "none" (or empty) when the stream has no video or no audio.
    std::string vcodec;
    std::string acodec;
    int width = 0;
    int height = 0;
    /// Total bit rate in kbit/s; 0 when unknown.
    double tbr = 0;

    /// Audio and video in one file.
    bool IsMuxed() const;
};

struct StreamListResult {
    bool ok = false;
    /// Why it failed ("" on success).
    std::string error;
    std::vector<VideoStreamInfo> streams;
};

/// Identifies a request; never 0.
using StreamRequestId = uint64_t;

class StreamResolver {
public:
    using Callback = std::function<void(StreamListResult result)>;

    virtual ~StreamResolver() = default;

    /// Asks for the streams of the video `videoId`; `onDone` runs in a later Pump().
    virtual StreamRequestId GetStreams(const std::string& videoId, Callback onDone) = 0;
    /// Stops a request; its callback never runs. Unknown ids are ignored.
    virtual void Cancel(StreamRequestId id) = 0;
    /// Requests whose callback has neither run nor been cancelled.
    virtual size_t InFlight() const = 0;
    /// Runs the callbacks of the requests that ended since the last call. Once per frame.
    virtual void Pump() = 0;

    /// The video identifier in a watch link of the site: the value of "v=" in a link with the
    /// path /watch, or the last path segment of a youtu.be, /embed/, /shorts/ or /v/ link. An
    /// identifier is 1 to 64 letters, digits, "-" and "_". Anything else is refused (nullopt).
    static std::optional<std::string> ParseVideoId(std::string_view link);
    /// Whether `id` is a well-formed identifier (1 to 64 letters, digits, "-" and "_").
    static bool IsVideoId(std::string_view id);
    /// Among the muxed streams in the MP4 container, the one of highest video quality (height,
    /// then width, then bit rate; the first listed on a tie); nullopt when there is none.
    static std::optional<VideoStreamInfo> ChooseBestMuxedMp4(const std::vector<VideoStreamInfo>& streams);
};

}  // namespace vx
