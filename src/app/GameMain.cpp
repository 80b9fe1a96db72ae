#include "app/GameMain.h"

#include <spdlog/spdlog.h>

#include <iostream>
#include <system_error>

#include "app/GameWiring.h"
#include "engine/Engine.h"

namespace vx {

int RunGame(const LaunchOptions& options) {
    LogCapture::Install();
    if (options.quiet) LogCapture::SetConsoleLevel(spdlog::level::warn);
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        std::cerr << "error: cannot create the data folder " << options.dataDir << ": " << ec.message() << "\n";
        return 1;
    }
    AppConfig config;
    config.contentDir = options.contentDir;
    config.dataDir = options.dataDir;
    config.headless = true;
    config.frameTime = options.frameTime;
    config.seed = options.seed;
    config.maxSeconds = options.maxSeconds;
    config.scriptFile = options.scriptFile;
    config.traceFile = options.traceFile;
    int code = 0;
    {
        App app(config);
        GameWiring wiring(app, options);
        if (!wiring.Wire()) return 1;
        code = app.RunHeadless();
    }
    return code;
}

int GameMain(int argc, char** argv) {
    int exitCode = 0;
    auto options = ParseLaunchOptions(argc, argv, &exitCode);
    if (!options) return exitCode;
    if (!options->headless) {
        std::cerr << "The game window is not built yet: running headless (see --help for the options).\n";
        options->headless = true;
        if (options->maxSeconds <= 0 && options->scriptFile.empty()) options->maxSeconds = 10;
    }
    return RunGame(*options);
}

}  // namespace vx
