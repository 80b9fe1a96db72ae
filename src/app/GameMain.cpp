/*
 * Turns the command line into one run of the game and its exit code. The data folder is created
 * and locked first, then video is started for a window run, the services are wired, and the app
 * goes to the headless or the windowed loop. Failures along the way are reported and end in code
 * 1. Video is started before the window opens and, once wiring has succeeded, stopped only after
 * the app and the window are gone.
 */
#include "app/GameMain.h"

#include <spdlog/spdlog.h>

#include <iostream>
#include <system_error>

#include "app/GameWiring.h"
#include "app/WindowRun.h"
#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "platform/AppSettings.h"
#include "platform/AtomicFile.h"
#include "platform/DataFolderLock.h"
#include "platform/Services.h"

namespace vx {

int RunGame(const LaunchOptions& options) {
    LogCapture::Install();
    if (options.quiet) LogCapture::SetConsoleLevel(spdlog::level::warn);
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        std::cerr << "error: cannot create the data folder " << options.dataDir << ": " << ec.message()
                  << "\n";
        return 1;
    }
    // Held until the run ends; a second game on the folder stops here, before it writes anything.
    std::string lockError;
    // The cleanup of part files below relies on this lock: without it, they could belong to
    // another game still writing them.
    const std::unique_ptr<DataFolderLock> lock = DataFolderLock::Acquire(options.dataDir, &lockError);
    if (!lock) {
        std::cerr << "error: " << lockError << "\n";
        return 1;
    }
    // Temporary files of writes that a kill cut short; the targets they were for are intact.
    if (const size_t leftovers = RemoveLeftoverPartFiles(options.dataDir))
        spdlog::info("removed {} unfinished temporary file(s) from the data folder", leftovers);
    if (!options.headless) {
        std::string why;
        if (!StartVideo(&why)) {
            std::cerr << why << "\nTo play without a window, run with --headless (see --help).\n";
            return 1;
        }
    }
    AppConfig config;
    config.contentDir = options.contentDir;
    config.dataDir = options.dataDir;
    config.headless = options.headless;
    config.frameTime = options.frameTime;
    config.frameJitter = options.frameJitter;
    config.seed = options.seed;
    config.maxSeconds = options.maxSeconds;
    config.scriptFile = options.scriptFile;
    config.traceFile = options.traceFile;
    config.snapshotSeconds = options.snapshotSeconds;
    int code = 0;
    {
        // The window outlives the app: the renderer's GL objects go with the app's modules.
        std::unique_ptr<GameWindow> window;
        // Destruction runs in reverse: the wiring clears the services first, then the app goes,
        // then the window.
        App app(config);
        GameWiring wiring(app, options);
        if (!wiring.Wire()) {
            // This early return skips the StopVideo() at the end.
            if (!options.headless) StopVideo();
            return 1;
        }
        // Settings exist only after Wire() has registered them. The command line's screen size
        // wins, then the settings, then 540 by 960.
        const AppSettings* settings = Services::Get<AppSettings>();
        const int width = options.screen ? options.screen->first
                          : settings     ? settings->GetInt("/window/width", 540)
                                         : 540;
        const int height = options.screen ? options.screen->second
                           : settings     ? settings->GetInt("/window/height", 960)
                                          : 960;
        if (options.headless) {
            // No window reports a size in this run, so it is set here.
            Screen::SetSize(width, height);
            app.AddModule(std::make_unique<RenderModule>());
            if (!options.screenshotFile.empty())
                Debug::LogWarning("--screenshot needs the window; no picture is taken in a headless run");
            code = app.RunHeadless();
        } else {
            std::string error;
            window = GameWindow::Open("Vostrelanix", width, height, &error);
            if (!window) {
                std::cerr << error << "\nTo play without a window, run with --headless (see --help).\n";
                // Neither loop runs on this path, so the app is shut down here; the code still
                // passes through StopVideo() below.
                app.Shutdown();
                code = 1;
            } else {
                WindowRunOptions run;
                run.maxSeconds = options.maxSeconds;
                run.screenshotFile = options.screenshotFile;
                run.screenshotAfterSeconds = options.screenshotAfterSeconds;
                code = RunWindowed(app, *window, run);
            }
        }
    }
    if (!options.headless) StopVideo();
    return code;
}

int GameMain(int argc, char** argv) {
    int exitCode = 0;
    auto options = ParseLaunchOptions(argc, argv, &exitCode);
    // Without options the run ends with the parser's code, or 0 if it set none.
    if (!options) return exitCode;
    return RunGame(*options);
}

}  // namespace vx
