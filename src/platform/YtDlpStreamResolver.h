#pragma once
// The desktop's video-site stream resolver: the `yt-dlp` program, run as a child process for
// each request with an argument vector (no shell):
//
//     yt-dlp --dump-single-json --no-playlist --skip-download --no-warnings -- WATCH_LINK
//
// where WATCH_LINK is the watch-page prefix followed by the identifier (identifiers that are not
// 1 to 64 letters, digits, "-" and "_" are refused before anything runs). Its one JSON document
// lists the streams in "formats" (url, ext, vcodec, acodec, width, height, tbr). A non-zero exit,
// output that is not such a document, output over the cap, or a run over the time limit is a
// failure. Sites change faster than a distribution's package, so the program is a setting.
//
// Each request runs on a worker thread of its own; answers are delivered in Pump(). Destruction
// kills the children that still run and joins their threads; their callbacks never run.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/StreamResolver.h"

namespace vx {

class YtDlpStreamResolver final : public StreamResolver {
public:
    struct Options {
        /// The program: a path, or a name looked up in PATH.
        std::string executable = "yt-dlp";
        /// Watch-page prefix; the identifier completes it.
        std::string watchPrefix = "https://www.youtube.com/watch?v=";
        ChildLimits limits{60.0, 16u << 20};
    };

    explicit YtDlpStreamResolver(Options options);
    ~YtDlpStreamResolver() override;
    YtDlpStreamResolver(const YtDlpStreamResolver&) = delete;
    YtDlpStreamResolver& operator=(const YtDlpStreamResolver&) = delete;

    StreamRequestId GetStreams(const std::string& videoId, Callback onDone) override;
    void Cancel(StreamRequestId id) override;
    size_t InFlight() const override { return m_callbacks.size(); }
    void Pump() override;

    /// The streams listed in yt-dlp's JSON document; ok false with the reason when it is not one.
    static StreamListResult ParseOutput(const std::string& json);

private:
    struct Job {
        std::thread thread;
        std::atomic<bool> cancel{false};
        std::atomic<bool> finished{false};
    };

    Options m_options;
    std::mutex m_mutex;  // guards m_completed
    std::vector<std::pair<StreamRequestId, StreamListResult>> m_completed;
    // Main thread only.
    std::unordered_map<StreamRequestId, std::unique_ptr<Job>> m_jobs;
    std::unordered_map<StreamRequestId, Callback> m_callbacks;
    StreamRequestId m_nextId = 1;
};

}  // namespace vx
