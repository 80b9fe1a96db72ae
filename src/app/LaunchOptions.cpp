#include "app/LaunchOptions.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

namespace vx {

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "vostrelanix";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "vostrelanix";
    return std::filesystem::current_path() / "vostrelanix-data";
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
    cli.add_option("--seed", o.seed, "Seed of the random source");
    cli.add_flag("--quiet", o.quiet, "Print only warnings and errors");
    std::string screenshot;
    auto* shotOpt = cli.add_option("--screenshot", screenshot, "Write a PNG of the window to this file");
    cli.add_option("--after-seconds", o.screenshotAfterSeconds,
                   "Seconds of game time before the screenshot (default 1)")
        ->check(CLI::NonNegativeNumber)
        ->needs(shotOpt);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        *exitCode = cli.exit(e);
        return std::nullopt;
    }
    o.contentDir =
        content.empty() ? std::filesystem::path(VX_DEFAULT_CONTENT) : std::filesystem::path(content);
    o.dataDir = data.empty() ? DefaultDataDir() : std::filesystem::path(data);
    o.settingsFile =
        settings.empty() ? o.contentDir / "config" / "app.json" : std::filesystem::path(settings);
    o.remoteFile = remote;
    o.scriptFile = script;
    o.traceFile = trace;
    o.screenshotFile = screenshot;
    if (!clock.empty()) o.clock = clock;
    if (*levelOpt) o.level = level;
    *exitCode = 0;
    return o;
}

}  // namespace vx
