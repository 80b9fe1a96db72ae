#pragma once
// The command line of the game. Every option works headless and, once there is one, with the
// window.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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
    uint64_t seed = 1;
    bool quiet = false;
    /// With the window: a PNG of the window written here after `screenshotAfterSeconds` of game time.
    std::filesystem::path screenshotFile;
    double screenshotAfterSeconds = 1.0;
};

/// Parses argv; returns nullopt after printing help or an error (exit code in `exitCode`).
std::optional<LaunchOptions> ParseLaunchOptions(int argc, char** argv, int* exitCode);

/// The user's data folder for the game ($XDG_DATA_HOME/vostrelanix or ~/.local/share/vostrelanix).
std::filesystem::path DefaultDataDir();

}  // namespace vx
