#pragma once
// The desktop's video player service: promotion clips decoded with FFmpeg on a worker thread per
// playback (see FfmpegDecoder.h for what a playback does and which files it opens).
//
// FFmpeg and the codec libraries it pulls in (a hundred-odd shared libraries, about 15 MiB of
// them touched) live in a module of the game's own, libvx_ffmpeg.so, that the first Open()
// loads, so that a run that plays no video neither maps nor relocates them. The module is
// looked for beside the running program, then where the build put it; it stays loaded for the
// rest of the run. A module that cannot be loaded makes every playback fail with the reason
// (logged once per playback, as for a file that cannot be played); the game goes on without
// the video.

#include <filesystem>
#include <string>

#include "platform/VideoPlayer.h"

namespace vx {

class FfmpegVideoPlayer final : public VideoPlayerService {
public:
    /// The module's file name, beside the program.
    static constexpr const char* c_moduleName = "libvx_ffmpeg.so";

    struct Options {
        /// The widest and tallest video played ("/video/max_side"): a larger one fails before its
        /// decoder takes the memory such a picture needs.
        int maxSide = 2048;
        /// Open() waits (up to `firstFrameSeconds` of real time) until the first frame is decoded
        /// or the file failed, so that a headless run finds the same picture at the same frame
        /// in every run, however fast the decoder thread is.
        bool waitForFirstFrame = false;
        double firstFrameSeconds = 10.0;
    };

    /// `module`: the module's file; empty for the usual places.
    explicit FfmpegVideoPlayer(std::filesystem::path module = {});
    FfmpegVideoPlayer(std::filesystem::path module, Options options);
    std::unique_ptr<VideoPlayback> Open(const std::string& file, int outWidth, int outHeight) override;

private:
    std::filesystem::path m_module;
    Options m_options;
};

}  // namespace vx
