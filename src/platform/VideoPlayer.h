#pragma once
// Decoding of short looping videos (the promotion window's clips) into RGBA pixels that the
// engine's video player component puts on screen.
//
// `VideoPlayerService` opens a playback for a local file; the playback is polled once a frame on
// the main thread and never blocks it: the desktop decodes on a worker thread, a browser through
// its own <video> element. Nothing here calls back; the component asks.
//
//   size        width() and height() are 0 until the first frame has been decoded, and stay 0 for
//               a file that cannot be played (then failed() is true and one line was logged).
//   time        Advance(playSeconds) is told how long the video has played (game time since
//               Play); it writes the frame due at that moment into the caller's pixels, scaled to
//               the output size given at Open, 8-bit RGBA, rows bottom to top. A playback that
//               follows a clock of its own (a browser's <video>) may take the time as a hint.
//   loop        the video starts again from its first frame after its last one, for ever.
//   sound       none: promotion clips play silently.
//
// Only local files are opened (no network protocols, MP4/MOV containers).
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class VideoPlayback {
public:
    virtual ~VideoPlayback() = default;

    /// The video's own size in pixels; 0 until known and for a file that cannot be played.
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// The file cannot be played (unreadable, not a video, damaged); its reason was logged once.
    virtual bool failed() const = 0;
    /// Frames per second of the video; 0 until known.
    virtual double frameRate() const = 0;
    /// Frames in one pass through the video; 0 until the end has been reached once.
    virtual long long frameCount() const = 0;
    /// Times the video has started again from its beginning.
    virtual int loops() const = 0;

    /// Brings the picture to `playSeconds` of play time. Returns true when `rgba` (output width x
    /// output height x 4 bytes, resized if needed) now holds a frame it did not hold before.
    virtual bool Advance(double playSeconds, std::vector<uint8_t>& rgba) = 0;

    /// Blocks until the first frame is ready to show or the file has failed, at most `maxSeconds`
    /// of real time; true when it came to either. A playback that cannot wait returns at once.
    virtual bool WaitForFirstFrame(double maxSeconds) {
        (void)maxSeconds;
        return failed() || width() > 0;
    }
};

class VideoPlayerService {
public:
    virtual ~VideoPlayerService() = default;

    /// Starts opening `file`; frames come out scaled to `outWidth` x `outHeight`. Never null: a
    /// file that cannot be played gives a playback that reports failed() (possibly a few frames
    /// later, once the decoder has looked at it).
    virtual std::unique_ptr<VideoPlayback> Open(const std::string& file, int outWidth, int outHeight) = 0;
};

}  // namespace vx
