#pragma once
// The desktop's video decoding, on FFmpeg (libavformat, libavcodec, libswscale). This is the
// video module's own header: the module (libvx_ffmpeg.so) is the one binary that links FFmpeg,
// and FfmpegVideoPlayer loads it when the first video is opened (see FfmpegVideoPlayer.h).
//
// Each playback has a worker thread that opens the file, decodes its video stream, converts
// every frame to RGBA at the output size (swscale, bilinear), turns it bottom row first and
// queues a few frames ahead with their play times; at the end of the file it seeks back to the
// start and goes on, the times running on. Advance() on the main thread takes the frames that
// are due and shows the latest. Audio streams are never opened.
//
// Only local files: the protocol whitelist is "file" and the container whitelist MP4/MOV; at
// most c_maxStreams streams are looked at. A file that cannot be opened or yields no picture
// fails: width and height stay 0, and its reason is logged once (on the main thread, in the next
// Advance()). Destruction interrupts FFmpeg (its interrupt callback) and joins the worker.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/VideoPlayer.h"

namespace vx {

class FfmpegPlayback final : public VideoPlayback {
public:
    static constexpr int c_maxStreams = 16;
    static constexpr size_t c_framesAhead = 4;

    FfmpegPlayback(std::string file, int outWidth, int outHeight, int maxSide);
    ~FfmpegPlayback() override;
    FfmpegPlayback(const FfmpegPlayback&) = delete;
    FfmpegPlayback& operator=(const FfmpegPlayback&) = delete;

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    bool failed() const override { return m_failed; }
    double frameRate() const override { return m_frameRate; }
    long long frameCount() const override { return m_frameCount; }
    int loops() const override { return m_loops; }
    bool Advance(double playSeconds, std::vector<uint8_t>& rgba) override;
    bool WaitForFirstFrame(double maxSeconds) override;

    /// For FFmpeg's interrupt callback.
    bool stopping() const { return m_stopping; }

private:
    struct Frame {
        double time = 0;
        std::vector<uint8_t> rgba;
    };

    void Run();
    void Decode();
    void Fail(std::string reason);
    /// Queues a frame, waiting while the queue is full; false when stopping.
    bool Push(Frame frame);

    const std::string m_file;
    const int m_outWidth, m_outHeight, m_maxSide;

    std::atomic<int> m_width{0}, m_height{0};
    std::atomic<bool> m_failed{false};
    std::atomic<double> m_frameRate{0};
    std::atomic<long long> m_frameCount{0};
    std::atomic<int> m_loops{0};
    std::atomic<bool> m_stopping{false};

    std::mutex m_mutex;  // guards the two below
    std::condition_variable m_changed;
    std::deque<Frame> m_queue;
    std::string m_failure;

    bool m_failureLogged = false;  // main thread
    std::thread m_worker;
};

}  // namespace vx

/// The module's one entry: a new playback of `file` (never null; the caller owns and deletes it).
/// `c_ffmpegModuleEntry` names it for dlsym.
/// `maxSide` is the widest and tallest picture decoded: a larger video fails before its decoder
/// is opened (and a stream that grows past it mid-way fails then).
extern "C" vx::VideoPlayback* vx_ffmpeg_open_playback(const char* file, int outWidth, int outHeight,
                                                      int maxSide);

namespace vx {
inline constexpr const char* c_ffmpegModuleEntry = "vx_ffmpeg_open_playback";
using FfmpegModuleOpen = VideoPlayback* (*)(const char* file, int outWidth, int outHeight, int maxSide);
}  // namespace vx
