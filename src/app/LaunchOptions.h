#pragma once
// The command line of the game. Every option works headless and, once there is one, with the
// window.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx {

struct LaunchOptions {
    bool headless = false;
    std::filesystem::path contentDir;    // default: the game's content folder
    std::filesystem::path dataDir;       // default: the user's data folder for the game
    std::filesystem::path settingsFile;  // default: <content>/config/app.json
    std::filesystem::path remoteFile;
    std::optional<std::string> clock;  // ISO-8601 local date and time
    std::filesystem::path scriptFile;
    std::filesystem::path traceFile;
    double maxSeconds = 0;
    std::optional<int> level;
    bool devMenu = false;
    bool autoplay = false;
    double frameTime = 1.0 / 60.0;
    /// Each headless frame time varies at random by up to this fraction of `frameTime`.
    double frameJitter = 0;
    /// The view's size in pixels: headless, the screen the cameras draw for; with the window,
    /// the window's size. Unset: the app settings' window size (540 × 960 as shipped, the
    /// reference 1080 × 1920's shape).
    std::optional<std::pair<int, int>> screen;
    /// Seconds of game time between the trace's snapshot lines.
    double snapshotSeconds = 0.5;
    uint64_t seed = 1;
    bool quiet = false;
    /// With the window: a PNG of the window written here after `screenshotAfterSeconds` of game time.
    std::filesystem::path screenshotFile;
    double screenshotAfterSeconds = 1.0;
};

/// The largest file that --settings, --remote-file and --script take.
inline constexpr uintmax_t c_maxInputFileBytes = 64u << 20;

/// Reads a view size written "WIDTHxHEIGHT" (1080x1920), each 1 to 16384 pixels.
std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text);

/// Parses argv; returns nullopt after printing help or an error (exit code in `exitCode`). A file
/// given to --settings, --remote-file or --script that is missing, a folder, not a regular file
/// (a device, a pipe) or larger than c_maxInputFileBytes is such an error (exit code 1), named
/// with its option and path.
std::optional<LaunchOptions> ParseLaunchOptions(int argc, char** argv, int* exitCode);

/// The user's data folder for the game ($XDG_DATA_HOME/vostrelanix or ~/.local/share/vostrelanix).
std::filesystem::path DefaultDataDir();

}  // namespace vx
