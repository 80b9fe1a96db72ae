#pragma once
// The game in a window: an SDL2 window with an OpenGL 3.3 core context, and the loop that runs
// the app's frames in it with real time, vsync and the target frame rate, turns the mouse and
// fingers into touches, pauses while the window is in the background and quits when it closes.

#include <filesystem>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace vx {

class App;

/// Starts SDL's video. False with a message for the player when there is no display to open a
/// window on.
bool StartVideo(std::string* why);
/// Ends SDL's video (after the window is gone).
void StopVideo();

/// A point of the window (pixels from its top left, y down) in the touch positions' reference
/// pixels: 1080 x 1920 across the whole window, origin bottom left, y up.
glm::vec2 WindowToReference(float x, float y, int windowWidth, int windowHeight);

class GameWindow {
public:
    /// Opens a resizable window of `width` x `height` pixels with an OpenGL 3.3 core context
    /// (vsync on where the driver offers it). Null with the reason on failure. StartVideo first.
    static std::unique_ptr<GameWindow> Open(const std::string& title, int width, int height,
                                            std::string* error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    SDL_Window* handle() const { return m_window; }
    /// The size in pixels that GL draws (may differ from the window's size on high-density screens).
    void DrawableSize(int& width, int& height) const;
    void WindowSize(int& width, int& height) const;
    void Swap();

private:
    GameWindow() = default;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_vsync = false;
};

struct WindowRunOptions {
    /// Stop after this many seconds of game time (<= 0: until the window closes or the game quits).
    double maxSeconds = 0;
    /// Write a PNG of the window here once `screenshotAfterSeconds` of game time have passed.
    std::filesystem::path screenshotFile;
    double screenshotAfterSeconds = 1.0;
};

/// Adds the GL renderer to the app and runs it in the window until it ends: the window closes,
/// the game quits, `maxSeconds` pass, or (only when the app has a script) the script is done and
/// nothing has been pending for the app's idle time. Returns the process exit code: 0, or 1 if
/// the run failed (a broken script, say, or no renderer for this context).
int RunWindowed(App& app, GameWindow& window, const WindowRunOptions& options);

}  // namespace vx
