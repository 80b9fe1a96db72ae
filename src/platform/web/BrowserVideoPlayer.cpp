/*
 * Plays a video file through the browser. The C++ side reads the whole file and hands its bytes to
 * JavaScript, which keeps an entry for the playback in Module.vxVideos under a handle greater than
 * 0. The playback object then asks by handle: Info() for size, failure and loops, Advance() for
 * pixels. Failure comes from the file read or from the element's error event, and once failed()
 * has seen it the playback stays failed. The destructor releases the entry.
 */
#include "platform/web/BrowserVideoPlayer.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace vx {
namespace {

// Makes a muted, looping <video> over the bytes; returns its handle (> 0).
// clang-format off
EM_JS(int, vx_video_open, (const uint8_t* bytes, int length, int outWidth, int outHeight), {
    var videos = Module.vxVideos || (Module.vxVideos = {next: 1});
    var id = videos.next++;
    var blob = new Blob([HEAPU8.slice(bytes, bytes + length)], {type: "video/mp4"});
    var url = URL.createObjectURL(blob);
    var video = document.createElement("video");
    video.muted = true;
    video.loop = true;
    video.playsInline = true;
    video.setAttribute("playsinline", "");
    video.preload = "auto";
    var canvas = document.createElement("canvas");
    canvas.width = outWidth;
    canvas.height = outHeight;
    var entry = {video: video, url: url, canvas: canvas, context: canvas.getContext("2d", {willReadFrequently: true}),
                 failed: 0, shownTime: -1, loops: 0, lastTime: 0};
    video.addEventListener("error", function() { entry.failed = 1; });
    video.addEventListener("seeked", function() { if (video.currentTime < entry.lastTime) entry.loops++; });
    video.src = url;
    var playing = video.play();
    if (playing && playing.catch) playing.catch(function() {});
    videos[id] = entry;
    return id;
});
// clang-format on

// clang-format off
EM_JS(void, vx_video_close, (int id), {
    var videos = Module.vxVideos || {};
    var entry = videos[id];
    if (!entry) return;
    entry.video.pause();
    entry.video.removeAttribute("src");
    entry.video.load();
    URL.revokeObjectURL(entry.url);
    delete videos[id];
});
// clang-format on

// Fills size[0..3] with width, height, failed, loops.
// clang-format off
EM_JS(void, vx_video_info, (int id, int* size), {
    var entry = (Module.vxVideos || {})[id];
    var v = entry ? entry.video : null;
    HEAP32[(size >> 2) + 0] = v ? v.videoWidth : 0;
    HEAP32[(size >> 2) + 1] = v ? v.videoHeight : 0;
    HEAP32[(size >> 2) + 2] = entry ? entry.failed : 1;
    HEAP32[(size >> 2) + 3] = entry ? entry.loops : 0;
});
// clang-format on

// Draws the element's current frame, bottom row first, into `rgba` when it shows a frame not
// drawn before; returns 1 then. Resumes a paused element (a page in the background pauses it).
// clang-format off
EM_JS(int, vx_video_frame, (int id, uint8_t* rgba, int outWidth, int outHeight), {
    var entry = (Module.vxVideos || {})[id];
    if (!entry || entry.failed) return 0;
    var video = entry.video;
    if (video.paused) {
        // play() returns a promise that rejects when the browser refuses; the empty handler keeps
        // that from surfacing as an unhandled rejection. The element then stays paused, so the
        // next call tries again.
        var playing = video.play();
        if (playing && playing.catch) playing.catch(function() {});
    }
    if (video.readyState < 2 || video.currentTime === entry.shownTime) return 0;
    if (video.currentTime < entry.lastTime) entry.loops++;
    entry.lastTime = video.currentTime;
    entry.shownTime = video.currentTime;
    var c = entry.context;
    c.setTransform(1, 0, 0, -1, 0, outHeight);
    c.drawImage(video, 0, 0, outWidth, outHeight);
    var pixels = c.getImageData(0, 0, outWidth, outHeight).data;
    HEAPU8.set(pixels, rgba);
    return 1;
});
// clang-format on

class BrowserVideoPlayback final : public VideoPlayback {
public:
    // Output sizes below 1 become 1, so the canvas has at least one pixel each way: 0 by 90 is
    // played as 1 by 90.
    BrowserVideoPlayback(std::string file, int outWidth, int outHeight)
        : m_file(std::move(file)), m_outWidth(std::max(1, outWidth)), m_outHeight(std::max(1, outHeight)) {
        std::ifstream in(m_file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) bytes.clear();
        // A file that does not open yields no bytes, so this test covers a missing file and an
        // empty one. m_id stays 0 and there is nothing to close.
        if (bytes.empty()) {
            Fail("cannot read the file");
            return;
        }
        // The script copies the bytes into its blob before it returns, so the vector may be freed
        // when the constructor ends.
        m_id = vx_video_open(bytes.data(), static_cast<int>(bytes.size()), m_outWidth, m_outHeight);
    }
    ~BrowserVideoPlayback() override {
        if (m_id) vx_video_close(m_id);
    }

    int width() const override { return Info()[0]; }
    int height() const override { return Info()[1]; }
    // Turns the flag set by the element's error event into m_failed, which is why a const method
    // writes a mutable field. The log line comes with the first call that sees the error.
    bool failed() const override {
        if (m_failed) return true;
        if (Info()[2]) Fail("the browser cannot play it");
        return m_failed;
    }
    double frameRate() const override { return 0; }
    long long frameCount() const override { return 0; }
    int loops() const override { return Info()[3]; }

    bool Advance(double, std::vector<uint8_t>& rgba) override {
        if (failed() || !m_id) return false;
        // Four bytes per pixel, sized before the call because the script writes a full frame into
        // this memory: 320 by 180 needs 230400 bytes.
        rgba.resize(static_cast<size_t>(m_outWidth) * static_cast<size_t>(m_outHeight) * 4);
        return vx_video_frame(m_id, rgba.data(), m_outWidth, m_outHeight) != 0;
    }

private:
    // Starts from the answer for a failed playback (no size, failed set, no loops), which stands
    // when m_failed is set. Otherwise the script overwrites all four values; the size is 0 until
    // the browser has read the video's metadata.
    std::array<int, 4> Info() const {
        std::array<int, 4> info{0, 0, 1, 0};
        if (m_failed) return info;
        if (m_id) vx_video_info(m_id, info.data());
        if (info[2]) info[0] = info[1] = 0;
        return info;
    }
    void Fail(const std::string& why) const {
        if (m_failed) return;
        m_failed = true;
        Debug::LogWarning("Video " + m_file + ": " + why);
    }

    std::string m_file;
    int m_outWidth, m_outHeight;
    int m_id = 0;
    mutable bool m_failed = false;
};

}  // namespace

std::unique_ptr<VideoPlayback> BrowserVideoPlayer::Open(const std::string& file, int outWidth,
                                                        int outHeight) {
    return std::make_unique<BrowserVideoPlayback>(file, outWidth, outHeight);
}

}  // namespace vx
