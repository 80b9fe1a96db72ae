#pragma once
// The launch options of a headless test run: quiet, on a content folder with its own settings,
// with the data folder and the trace inside a scratch folder.

#include <filesystem>

#include "app/LaunchOptions.h"

namespace vx::test_support {

inline LaunchOptions HeadlessOptions(const std::filesystem::path& content,
                                     const std::filesystem::path& scratch) {
    LaunchOptions options;
    options.headless = true;
    options.quiet = true;
    options.contentDir = content;
    options.settingsFile = content / "config" / "app.json";
    options.dataDir = scratch / "data";
    options.traceFile = scratch / "trace.jsonl";
    return options;
}

}  // namespace vx::test_support
