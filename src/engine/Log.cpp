/*
 * Sends log lines through one spdlog logger to two sinks, the console and a capture that records
 * them and calls listeners. Functions that need the logger call Install first, which builds it
 * once. The listeners and the recording share s_mutex, which is separate from the lock spdlog
 * holds around a sink.
 */
#include "engine/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <mutex>

namespace vx {

namespace {

std::mutex s_mutex;
std::map<int, LogCapture::Listener> s_listeners;
int s_nextListener = 1;
bool s_recording = false;
std::vector<std::string> s_recorded;
bool s_debugBuild = false;
std::shared_ptr<spdlog::sinks::sink> s_console;

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The payload is the bare message, before the console's pattern adds time and level.
        std::string text(msg.payload.data(), msg.payload.size());
        // Copied under the lock and called after its release, so a listener can add or remove
        // listeners without blocking on s_mutex.
        std::vector<LogCapture::Listener> listeners;
        {
            std::lock_guard lock(s_mutex);
            if (s_recording) s_recorded.push_back(text);
            for (auto& [id, l] : s_listeners)
                listeners.push_back(l);
        }
        // A listener must not log: base_sink still holds its own non-recursive mutex here.
        for (auto& l : listeners)
            l(text, static_cast<int>(msg.level));
    }
    void flush_() override {}
};

}  // namespace

void LogCapture::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    s_console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    s_console->set_pattern("[%H:%M:%S.%e] [%l] %v");
    auto logger = std::make_shared<spdlog::logger>(
        "vostrelanix", spdlog::sinks_init_list{s_console, std::make_shared<CaptureSink>()});
    // The logger passes every level, so SetConsoleLevel quiets the console while the capture still
    // gets each line.
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
}

int LogCapture::AddListener(Listener listener) {
    Install();
    std::lock_guard lock(s_mutex);
    s_listeners[s_nextListener] = std::move(listener);
    // Ids are not reused, so removing an old one twice cannot hit a newer listener.
    return s_nextListener++;
}

void LogCapture::RemoveListener(int id) {
    std::lock_guard lock(s_mutex);
    s_listeners.erase(id);
}

void LogCapture::RemoveAllListeners() {
    std::lock_guard lock(s_mutex);
    s_listeners.clear();
}

void LogCapture::StartRecording() {
    Install();
    std::lock_guard lock(s_mutex);
    s_recording = true;
    s_recorded.clear();
}

std::vector<std::string> LogCapture::Recorded() {
    std::lock_guard lock(s_mutex);
    return s_recorded;
}

// Drops the kept lines as well, so call Recorded before this.
void LogCapture::StopRecording() {
    std::lock_guard lock(s_mutex);
    s_recording = false;
    s_recorded.clear();
}

void LogCapture::SetConsoleLevel(int spdlogLevel) {
    Install();
    s_console->set_level(static_cast<spdlog::level::level_enum>(spdlogLevel));
}

void Debug::Log(std::string_view text) {
    LogCapture::Install();
    // The text goes in as an argument, not as the format, so braces in it are logged as they are.
    spdlog::info("{}", text);
}
void Debug::LogWarning(std::string_view text) {
    LogCapture::Install();
    spdlog::warn("{}", text);
}
void Debug::LogError(std::string_view text) {
    LogCapture::Install();
    spdlog::error("{}", text);
}

bool Debug::isDebugBuild() {
    return s_debugBuild;
}
void Debug::SetDebugBuild(bool value) {
    s_debugBuild = value;
}

}  // namespace vx
