#pragma once
// The debug log: one logger for the game and the engine (spdlog's default logger), whose lines
// the trace and tests capture exactly as logged. `Debug::Log("text")` writes "text" and nothing
// else to the capture; the console shows it with time and level.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class Debug {
public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);

    /// True in development builds (the app setting "development_build").
    static bool isDebugBuild();
    static void SetDebugBuild(bool value);
};

/// Receives every log line of the current run (text only). Installed by the app.
class LogCapture {
public:
    using Listener = std::function<void(const std::string& text, int level)>;
    /// Routes spdlog's default logger through the capture (idempotent).
    static void Install();
    /// Adds a listener; returns its id.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
    static void RemoveAllListeners();
    /// Keeps every line in memory for tests.
    static void StartRecording();
    static std::vector<std::string> Recorded();
    static void StopRecording();
    /// Silences the console (tests, headless runs that only want the trace).
    static void SetConsoleLevel(int spdlogLevel);
};

}  // namespace vx
