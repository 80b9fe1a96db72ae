#pragma once
// Promotion videos in the browser build: the browser's own <video> element decodes the file (no
// FFmpeg in a page), and each frame it shows is drawn, scaled to the output size, into a small
// canvas whose pixels go to the game's render texture.
//
// The file is read from the page's file system (where the download put it) and handed to the
// element as a blob; it plays muted and looping, so no touch is needed to start it. The element
// keeps its own clock: Advance() takes the play time only as a hint (it catches up when the
// game was paused) and reports a new frame whenever the element has shown one. frameRate() is
// unknown to a page and stays 0; frameCount() is 0 for the same reason. A file the browser cannot
// play (its error event) fails the playback with one log line.
// Main thread only.

#include "platform/VideoPlayer.h"

namespace vx {

class BrowserVideoPlayer final : public VideoPlayerService {
public:
    std::unique_ptr<VideoPlayback> Open(const std::string& file, int outWidth, int outHeight) override;
};

}  // namespace vx
