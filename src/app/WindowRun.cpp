#include "app/WindowRun.h"

#include <SDL.h>
#include <epoxy/gl.h>
#if defined(__linux__)
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/App.h"
#include "engine/HeadlessScript.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/InputModule.h"
#include "engine/input/ReferenceScreen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderModule.h"
#include "platform/Services.h"
#include "platform/TrustedClock.h"

namespace vx {

namespace {

constexpr int c_defaultFrameRate = 60;
constexpr TouchId c_mouseTouch = -1;

// When the program was loaded: the fallback for the process's start where /proc cannot say.
const std::chrono::steady_clock::time_point g_programLoaded = std::chrono::steady_clock::now();

// Milliseconds since this process started. On Linux from the kernel's start time of the process
// (in clock ticks since boot, so about 10 ms coarse, but it includes loading the libraries);
// elsewhere since the program was loaded.
double MillisecondsSinceProcessStart() {
    double sinceLoad =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_programLoaded).count();
#if defined(__linux__)
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    size_t close = stat.rfind(')');
    timespec boot{};
    if (close != std::string::npos && clock_gettime(CLOCK_BOOTTIME, &boot) == 0) {
        std::istringstream fields(stat.substr(close + 1));
        std::string field;
        // Field 22 of the stat line is the start time; the fields after ')' begin with field 3.
        for (int i = 3; i <= 22; ++i)
            fields >> field;
        char* end = nullptr;
        double ticks = std::strtod(field.c_str(), &end);
        if (end && *end == '\0' && ticks > 0) {
            double startMs = ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
            double nowMs =
                static_cast<double>(boot.tv_sec) * 1000.0 + static_cast<double>(boot.tv_nsec) / 1e6;
            if (nowMs >= startMs) return std::max(nowMs - startMs, sinceLoad);
        }
    }
#endif
    return sinceLoad;
}

std::string SdlError() {
    const char* e = SDL_GetError();
    return e && *e ? std::string(e) : std::string("no reason given");
}

// Mouse and fingers as touches of the gesture kit. Platform touches take negative ids so they
// never meet the script's fingers.
class PointerInput {
public:
    explicit PointerInput(InputModule* input) : m_input(input) {}

    /// Where the run's real-time clock stood at an SDL tick count: the time stamps of the events
    /// polled before the next frame are read against it, so that a swipe acts at the physics step
    /// of its own time rather than at the frame that notices it.
    void SetClock(Uint32 ticks, double realtime) {
        m_clockTicks = ticks;
        m_clockRealtime = realtime;
    }

    void Handle(const SDL_Event& e, const GameWindow& window) {
        if (!m_input) return;
        int w = 1, h = 1;
        window.WindowSize(w, h);
        // Ticks are milliseconds since SDL started; the difference is taken in signed form.
        const double atTime =
            m_clockRealtime +
            static_cast<double>(static_cast<Sint32>(e.common.timestamp - m_clockTicks)) / 1000.0;
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
                m_mouseDown = true;
                m_lastMouse =
                    WindowToReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y), w, h);
                m_input->QueuePlatformTouch(c_mouseTouch, InputModule::Phase::Down, m_lastMouse, atTime);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) return;
                m_lastMouse =
                    WindowToReference(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), w, h);
                m_input->QueuePlatformTouch(c_mouseTouch, InputModule::Phase::Move, m_lastMouse, atTime);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown)
                    return;
                m_mouseDown = false;
                m_lastMouse =
                    WindowToReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y), w, h);
                m_input->QueuePlatformTouch(c_mouseTouch, InputModule::Phase::Up, m_lastMouse, atTime);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions are 0..1 across the window.
                glm::vec2 at = WindowToReference(e.tfinger.x * static_cast<float>(w),
                                                 e.tfinger.y * static_cast<float>(h), w, h);
                if (e.type == SDL_FINGERDOWN) {
                    TouchId id = m_nextFinger--;
                    m_fingers[e.tfinger.fingerId] = id;
                    m_input->QueuePlatformTouch(id, InputModule::Phase::Down, at, atTime);
                    break;
                }
                auto it = m_fingers.find(e.tfinger.fingerId);
                if (it == m_fingers.end()) return;
                if (e.type == SDL_FINGERMOTION) {
                    m_input->QueuePlatformTouch(it->second, InputModule::Phase::Move, at, atTime);
                } else {
                    m_input->QueuePlatformTouch(it->second, InputModule::Phase::Up, at, atTime);
                    m_fingers.erase(it);
                }
                break;
            }
            default:
                break;
        }
    }

    /// The window went to the background: every touch that is down is taken away.
    void CancelAll() {
        if (!m_input) return;
        if (m_mouseDown) m_input->QueuePlatformTouch(c_mouseTouch, InputModule::Phase::Cancel, m_lastMouse);
        m_mouseDown = false;
        for (auto& [finger, id] : m_fingers)
            m_input->QueuePlatformTouch(id, InputModule::Phase::Cancel, glm::vec2(0));
        m_fingers.clear();
    }

private:
    InputModule* m_input;
    bool m_mouseDown = false;
    glm::vec2 m_lastMouse{0};
    std::map<SDL_FingerID, TouchId> m_fingers;
    TouchId m_nextFinger = -2;
    Uint32 m_clockTicks = 0;
    double m_clockRealtime = 0;
};

}  // namespace

glm::vec2 WindowToReference(float x, float y, int windowWidth, int windowHeight) {
    const float h = static_cast<float>(std::max(1, windowHeight));
    return ScreenToReference(Vec2(x, h - y), Vec2(static_cast<float>(windowWidth), h));
}

bool StartVideo(std::string* why) {
#if defined(__linux__)
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        *why = "There is no display to open the game window on (DISPLAY is not set).";
        return false;
    }
#endif
    // One finger is one touch: no mouse events made from touches, no touches made from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = "Cannot open the game window: " + SdlError();
        return false;
    }
    return true;
}

void StopVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<GameWindow> GameWindow::Open(const std::string& title, int width, int height,
                                             std::string* error) {
    std::unique_ptr<GameWindow> window(new GameWindow());
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window->m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(1, width), std::max(1, height),
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window->m_window) {
        *error = "Cannot open the game window: " + SdlError();
        return nullptr;
    }
    window->m_context = SDL_GL_CreateContext(window->m_window);
    if (!window->m_context) {
        // Some drivers offer 3.3 only without asking for the core profile; the renderer checks
        // the version it gets.
        std::string coreError = SdlError();
        Debug::LogWarning("No OpenGL 3.3 core context (" + coreError +
                          "); trying the display's default context");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        window->m_context = SDL_GL_CreateContext(window->m_window);
        if (!window->m_context) {
            *error = "This display offers no OpenGL 3.3 core context: " + coreError;
            return nullptr;
        }
    }
    SDL_GL_MakeCurrent(window->m_window, window->m_context);
    window->m_vsync = SDL_GL_SetSwapInterval(1) == 0;
    return window;
}

GameWindow::~GameWindow() {
    if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    if (m_window) SDL_DestroyWindow(m_window);
}

void GameWindow::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(m_window, &width, &height);
}
void GameWindow::WindowSize(int& width, int& height) const {
    SDL_GetWindowSize(m_window, &width, &height);
}
void GameWindow::Swap() {
    SDL_GL_SwapWindow(m_window);
}

int RunWindowed(App& app, GameWindow& window, const WindowRunOptions& options) {
    std::string error;
    auto gl = GlRenderer::Create(&error);
    if (!gl) {
        Debug::LogError("The renderer cannot start: " + error);
        app.Shutdown();
        return 1;
    }
    Debug::Log(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    auto* render = app.AddModule(std::make_unique<RenderModule>(std::move(gl)));
    int w = 0, h = 0;
    window.DrawableSize(w, h);
    Screen::SetSize(w, h);
    if (!app.Start()) {
        app.Shutdown();
        return 1;
    }

    PointerInput pointer(app.GetModule<InputModule>());
    pointer.SetClock(SDL_GetTicks(), Time::realtimeSinceStartup());
    bool paused = false;
    bool screenshotTaken = options.screenshotFile.empty();
    bool presented = false;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    double nextFrameAt = 0;  // seconds of the performance counter
    const bool scripted = !app.config().scriptFile.empty();
    const bool automated = scripted || options.maxSeconds > 0 || !options.screenshotFile.empty();
    double idleSince = Time::time();

    auto pause = [&](bool on) {
        if (on == paused) return;
        paused = on;
        TrustedClock* trusted = Services::Get<TrustedClock>();
        AudioDevice::Current().SetPaused(on);
        if (on) {
            pointer.CancelAll();
            if (trusted) trusted->OnPause();
        } else {
            if (trusted) trusted->OnResume();
            last = SDL_GetPerformanceCounter();  // the time in the background is not game time
        }
    };

    while (!app.IsQuitting()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    app.Quit();
                    break;
                case SDL_WINDOWEVENT:
                    // A player's game pauses when its window loses focus; a run that a script
                    // or a time limit drives keeps going (another window may take the focus).
                    if ((e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !automated) ||
                        e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                        pause(true);
                    else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                             e.window.event == SDL_WINDOWEVENT_RESTORED)
                        pause(false);
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    pause(true);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    pause(false);
                    break;
                default:
                    pointer.Handle(e, window);
                    break;
            }
        }
        if (app.IsQuitting()) break;
        if (paused) {
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }

        uint64_t now = SDL_GetPerformanceCounter();
        const Uint32 ticksNow = SDL_GetTicks();
        double delta = static_cast<double>(now - last) / frequency;
        last = now;
        // The coming frame's real time is the clock now: the next events are stamped against it.
        pointer.SetClock(ticksNow, Time::realtimeSinceStartup() + delta);
        window.DrawableSize(w, h);
        Screen::SetSize(w, h);
        app.Frame(delta);
        if (app.Failed()) break;

        if (!screenshotTaken && Time::time() + 1e-9 >= options.screenshotAfterSeconds) {
            screenshotTaken = true;
            std::string why;
            if (render->renderer().WriteScreenshot(options.screenshotFile, &why))
                Debug::Log("Screenshot written to " + options.screenshotFile.string());
            else
                Debug::LogError("The screenshot was not written: " + why);
            // The picture was what this run was for, unless a script or a time limit goes on.
            if (!scripted && options.maxSeconds <= 0) app.Quit();
        }
        window.Swap();
        if (!presented) {
            presented = true;
            Debug::Log("First frame presented after " +
                       std::to_string(static_cast<long long>(MillisecondsSinceProcessStart() + 0.5)) + " ms");
        }
        if (options.maxSeconds > 0 && Time::time() + 1e-9 >= options.maxSeconds) app.Quit();
        // A scripted run (a replayed report, say) ends as a headless one does: once the script
        // is done and nothing has been pending for a while. A player's run goes on.
        if (scripted) {
            if (!app.script().Exhausted() || app.IsBusy()) {
                idleSince = Time::time();
            } else if (Time::time() - std::max(idleSince, app.script().lastActionTime()) >=
                       app.config().idleSecondsToEnd) {
                app.Quit();
            }
        }

        // Hold the target frame rate (vsync usually does; a virtual display has none).
        int target = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : c_defaultFrameRate;
        double period = 1.0 / static_cast<double>(target);
        double t = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
        if (nextFrameAt <= 0 || t - nextFrameAt > period) nextFrameAt = t;
        nextFrameAt += period;
        // Sleep, never spin: the next frame's timing absorbs a millisecond of oversleep, since
        // nextFrameAt moves by whole periods.
        double wait = nextFrameAt - t;
        if (wait > 0) SDL_Delay(static_cast<uint32_t>(wait * 1000.0 + 0.5));
    }
    app.Shutdown();
    return app.Failed() ? 1 : 0;
}

}  // namespace vx
