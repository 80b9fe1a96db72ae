/*
 * Opens video playbacks through a decoder entry point looked up at run time. Open() asks
 * ModuleFor() for the module, which loads it on first need and remembers the outcome, good or bad,
 * for the rest of the process. With an entry, Open() lets the module create the playback; without
 * one, it returns a playback that only reports failure, so the caller learns of the problem
 * through failed() and the log.
 */
#include "platform/FfmpegVideoPlayer.h"

#include <dlfcn.h>
#include <spdlog/spdlog.h>

#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/FfmpegDecoder.h"

namespace vx {

namespace {

// What loading one module file gave: its entry, or why there is none.
struct LoadedModule {
    FfmpegModuleOpen open = nullptr;
    std::string failure;
};

// Follows the link Linux keeps to the running binary, so the result does not depend on the working
// directory. Empty when the link cannot be read.
std::filesystem::path ProgramFolder() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : self.parent_path();
}

// In order of preference: ModuleFor() stops at the first place that loads.
std::vector<std::filesystem::path> UsualPlaces() {
    std::vector<std::filesystem::path> places;
    if (auto folder = ProgramFolder(); !folder.empty())
        places.push_back(folder / FfmpegVideoPlayer::c_moduleName);
#ifdef VX_FFMPEG_MODULE
    places.emplace_back(VX_FFMPEG_MODULE);
#endif
    return places;
}

LoadedModule Load(const std::filesystem::path& file) {
    // Never unloaded: playbacks' code and threads live in it.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() forgets its message once read, so it is called a single time and kept.
        const char* why = dlerror();
        return {nullptr, why ? why : "cannot be loaded"};
    }
    auto open = reinterpret_cast<FfmpegModuleOpen>(dlsym(handle, c_ffmpegModuleEntry));
    if (!open) return {nullptr, file.string() + " has no " + c_ffmpegModuleEntry};
    return {open, {}};
}

// Loads the module of `wanted` (or from the usual places when empty) once per file.
LoadedModule ModuleFor(const std::filesystem::path& wanted) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, LoadedModule> loaded;
    // Held during dlopen() too: a second thread asking meanwhile waits, then finds the stored
    // result.
    std::lock_guard lock(mutex);
    auto it = loaded.find(wanted);
    // Failures are remembered as well, so a module file put in place later is not noticed until
    // the next run.
    if (it != loaded.end()) return it->second;
    LoadedModule result;
    if (!wanted.empty()) {
        result = Load(wanted);
    } else {
        std::string failures;
        for (const std::filesystem::path& place : UsualPlaces()) {
            std::error_code ec;
            // Absent files leave no trace in `failures`, which therefore lists just those that
            // exist but did not load, joined as "first; second".
            if (!std::filesystem::exists(place, ec)) continue;
            result = Load(place);
            if (result.open) break;
            failures += (failures.empty() ? "" : "; ") + result.failure;
        }
        if (!result.open)
            result.failure = failures.empty() ? std::string("there is no ") +
                                                    FfmpegVideoPlayer::c_moduleName + " beside the game"
                                              : failures;
    }
    if (result.open) spdlog::debug("Video decoding module loaded");
    return loaded.emplace(wanted, result).first->second;
}

// A playback without a decoder: it fails at once and says why in its first Advance().
class UnplayablePlayback final : public VideoPlayback {
public:
    UnplayablePlayback(std::string file, std::string reason)
        : m_file(std::move(file)), m_reason(std::move(reason)) {}
    int width() const override { return 0; }
    int height() const override { return 0; }
    bool failed() const override { return true; }
    double frameRate() const override { return 0; }
    long long frameCount() const override { return 0; }
    int loops() const override { return 0; }
    // Leaves the buffer untouched. The flag limits the warning to one per playback, however often
    // this is called.
    bool Advance(double, std::vector<uint8_t>&) override {
        if (!m_logged) {
            m_logged = true;
            spdlog::warn("Cannot play the video {}: the video decoding module is missing ({})", m_file,
                         m_reason);
        }
        return false;
    }

private:
    std::string m_file, m_reason;
    bool m_logged = false;
};

}  // namespace

FfmpegVideoPlayer::FfmpegVideoPlayer(std::filesystem::path module) : m_module(std::move(module)) {
}

FfmpegVideoPlayer::FfmpegVideoPlayer(std::filesystem::path module, Options options)
    : m_module(std::move(module)), m_options(options) {
}

std::unique_ptr<VideoPlayback> FfmpegVideoPlayer::Open(const std::string& file, int outWidth, int outHeight) {
    LoadedModule module = ModuleFor(m_module);
    if (!module.open) return std::make_unique<UnplayablePlayback>(file, module.failure);
    std::unique_ptr<VideoPlayback> playback(
        module.open(file.c_str(), outWidth, outHeight, m_options.maxSide));
    // Running out of time is only logged; the playback is returned all the same and may still
    // deliver frames later.
    if (m_options.waitForFirstFrame && !playback->WaitForFirstFrame(m_options.firstFrameSeconds))
        spdlog::warn("The video {} gave no first frame within {} s", file, m_options.firstFrameSeconds);
    return playback;
}

}  // namespace vx
