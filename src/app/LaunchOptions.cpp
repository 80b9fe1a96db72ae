/*
 * Turns argv into one LaunchOptions value, or into an exit code when the run should not go on.
 * CLI11 writes flags and numbers straight into the result, while paths, the clock and the screen
 * size first land in local strings, where empty stands for not given. After parsing, the input
 * files are checked on disk, and only then are the strings turned into paths and defaults filled
 * in. The screen size parser serves twice: as the check during parsing and again to store the
 * value.
 */
#include "app/LaunchOptions.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <system_error>
#include <utility>

namespace vx {

// Tries XDG_DATA_HOME, then HOME, then the current directory. A variable that is set but empty
// counts as unset; otherwise the result would be a relative path such as "vostrelanix". Only the
// path is built here; no folder is created.
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "vostrelanix";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "vostrelanix";
    return std::filesystem::current_path() / "vostrelanix-data";
}

namespace {

// Why `path`, named on the command line to be read whole, cannot be: "" when it can.
std::string InputFileProblem(const std::filesystem::path& path) {
    // The error_code overloads report a failed lookup through `ec` instead of throwing, so an
    // unreadable path ends as a message to the user.
    std::error_code ec;
    // status() follows symbolic links, so a link is judged by what it points to.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return "there is no such file";
    if (std::filesystem::is_directory(status)) return "it is a folder, not a file";
    if (!std::filesystem::is_regular_file(status))
        return "it is not a regular file (a device, a pipe or a socket)";
    // Asked only once the path is known to be a regular file, since the size of anything else is
    // not portable. `ec` must be tested before `size`, which holds the largest uintmax_t after a
    // failure.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return ec.message();
    // The limit itself is allowed: 67108864 bytes pass, 67108865 do not.
    if (size > c_maxInputFileBytes)
        return "it is " + std::to_string(size) + " bytes, more than the " +
               std::to_string(c_maxInputFileBytes) + " a file given here may have";
    return {};
}

}  // namespace

// Splits at the first x: "1080x1920" gives 1080 and 1920. In "1080x1920x2" the right part is
// "1920x2", which is not all digits, so the whole text is refused. "1080x" leaves an empty right
// part and is refused too.
std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    auto number = [](const std::string& digits) -> int {
        // Signs, spaces and empty parts yield 0, which the caller rejects. At most five digits
        // reach std::stoi, so it cannot overflow or throw; "99999" converts and then fails the
        // 16384 limit.
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        const int value = std::stoi(digits);
        return value <= 16384 ? value : 0;
    };
    const int width = number(text.substr(0, x));
    const int height = number(text.substr(x + 1));
    if (width < 1 || height < 1) return std::nullopt;
    return std::make_pair(width, height);
}

std::optional<LaunchOptions> ParseLaunchOptions(int argc, char** argv, int* exitCode) {
    LaunchOptions o;
    CLI::App cli{"Vostrelanix: swipe a floppy ragdoll through the obstacle course."};
    std::string content, data, settings, remote, script, trace, clock;
    cli.add_flag("--headless", o.headless, "Run without a window; every frame advances time by --frame-time");
    cli.add_option("--content", content, "The game's content folder");
    cli.add_option("--data-dir", data, "The persistent data folder (created if missing)");
    cli.add_option("--settings", settings, "App settings file (default: <content>/config/app.json)");
    cli.add_option("--remote-file", remote,
                   "A JSON object of remote keys, taken as a fetch answered with 200 at start");
    cli.add_option("--clock", clock,
                   "Start the device and trusted clocks at this local time (2026-12-23T23:50:00)");
    cli.add_option("--script", script, "A script of JSON lines to play");
    cli.add_option("--trace", trace, "Write a trace of JSON lines here");
    cli.add_option("--max-seconds", o.maxSeconds, "Stop after this many seconds of game time");
    int level = 0;
    // The option handle is kept because the value alone cannot tell "--level 0" from no --level at
    // all.
    auto* levelOpt =
        cli.add_option("--level", level, "Play this level in this run (the saved level is not changed)");
    cli.add_flag("--dev-menu", o.devMenu, "Offer the developer menu");
    cli.add_flag("--autoplay", o.autoplay, "Play through the levels by itself");
    cli.add_option("--frame-time", o.frameTime, "Seconds per frame in a headless run")
        ->check(CLI::Range(0.001, 0.5));
    cli.add_option("--frame-jitter", o.frameJitter,
                   "Vary each headless frame time at random by up to this fraction of it (0.3: ±30 %), "
                   "seeded by --seed")
        ->check(CLI::Range(0.0, 0.9));
    std::string screen;
    cli.add_option("--screen", screen,
                   "The view's size in pixels, WIDTHxHEIGHT (headless: default 540x960; "
                   "with the window: the window's size)")
        ->check([](const std::string& text) {
            return ParseScreenSize(text) ? std::string()
                                         : "expected WIDTHxHEIGHT, each 1 to 16384 pixels, such as 1080x1920";
        });
    cli.add_option("--snapshot-every", o.snapshotSeconds,
                   "Seconds of game time between trace snapshots (default 0.5)")
        ->check(CLI::Range(0.01, 60.0));
    cli.add_option("--seed", o.seed, "Seed of the random source");
    cli.add_flag("--quiet", o.quiet, "Print only warnings and errors");
    std::string screenshot;
    auto* shotOpt = cli.add_option("--screenshot", screenshot, "Write a PNG of the window to this file");
    cli.add_option("--after-seconds", o.screenshotAfterSeconds,
                   "Seconds of game time before the screenshot (default 1)")
        ->check(CLI::NonNegativeNumber)
        ->needs(shotOpt);
    // A request for help also arrives here as a ParseError; cli.exit prints the fitting text and
    // returns 0 for help, nonzero for errors.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        *exitCode = cli.exit(e);
        return std::nullopt;
    }
    // Settings, remote values and scripts are read whole at start: each must be a file, and of a
    // sane size (a folder, a device or an endless stream would abort or hang the start).
    for (const auto& [option, path] : {std::pair<const char*, const std::string&>{"--settings", settings},
                                       {"--remote-file", remote},
                                       {"--script", script}}) {
        if (path.empty()) continue;
        if (const std::string problem = InputFileProblem(path); !problem.empty()) {
            std::cerr << "error: " << option << " '" << path << "': " << problem << "\n";
            *exitCode = 1;
            return std::nullopt;
        }
    }
    o.contentDir =
        content.empty() ? std::filesystem::path(VX_DEFAULT_CONTENT) : std::filesystem::path(content);
    o.dataDir = data.empty() ? DefaultDataDir() : std::filesystem::path(data);
    // Needs contentDir settled above: with "--content /g" and no --settings this becomes
    // /g/config/app.json.
    o.settingsFile =
        settings.empty() ? o.contentDir / "config" / "app.json" : std::filesystem::path(settings);
    o.remoteFile = remote;
    o.scriptFile = script;
    o.traceFile = trace;
    o.screenshotFile = screenshot;
    if (!clock.empty()) o.clock = clock;
    // The option's check has already accepted this text, so the second parse yields a value.
    if (!screen.empty()) o.screen = ParseScreenSize(screen);
    if (*levelOpt) o.level = level;
    *exitCode = 0;
    return o;
}

}  // namespace vx
