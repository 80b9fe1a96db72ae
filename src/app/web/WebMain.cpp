// The game in a web page: the browser build's entry. The page (web/index.html) loads the packed
// content into /content, passes the launch options it accepts from its address as arguments, and
// calls main(). main() makes the saved-files folder /data persistent (the page's IndexedDB),
// waits for its first read without blocking, and then runs the game's frames from the browser's
// animation callback: no thread and no blocking wait anywhere.
//
// Input: fingers (several at once; a swipe is one finger, so a second one cancels it) and the
// mouse on the canvas become the engine's touches, in reference pixels fitted into the canvas as
// the window build fits them (ReferenceScreen.h), so touches and drawing agree. The page keeps
// the canvas portrait: it fills the screen when the screen is at least as tall as 9:16 and is
// letterboxed to 9:16 otherwise. The drawing buffer follows the canvas's size on screen times the
// device pixel ratio, at most 2.
//
// A hidden page pauses the game (sound, trusted clock, touches), as a phone app in the background;
// so does the page itself (window.vxPage.pause(), for a portal's advert break, a phone turned
// sideways, or another tab that took the game over), each reason on its own.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameWiring.h"
#include "app/LaunchOptions.h"
#include "core/SaveData.h"
#include "engine/App.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/InputModule.h"
#include "engine/input/ReferenceScreen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlApi.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/PlayerController.h"
#include "platform/Services.h"
#include "platform/TrustedClock.h"

namespace vx {
namespace {

constexpr const char* c_canvas = "#canvas";
constexpr TouchId c_mouseTouch = -1;
constexpr double c_saveFilesEverySeconds = 5.0;
constexpr unsigned c_pausedHidden = 1u, c_pausedByPage = 2u;
// Drawing buffers beyond twice the page's pixels look no sharper on a phone and cost the fill.
constexpr double c_maxPixelRatio = 2.0;

// Tells the page what to show instead of the game (WebGL 2 missing, a failed start, the end).
// clang-format off
EM_JS(void, vx_page_message, (const char* text), {
    var message = UTF8ToString(text);
    if (Module.vxShowMessage) Module.vxShowMessage(message);
    else console.error(message);
});
// clang-format on

// clang-format off
EM_JS(void, vx_page_first_frame, (), {
    if (Module.vxFirstFrame) Module.vxFirstFrame();
});
// clang-format on

// Mounts the page's IndexedDB at /data and reads it in; calls vx_web_start when done.
// clang-format off
EM_JS(void, vx_mount_data, (), {
    FS.mkdir("/data");
    try {
        FS.mount(IDBFS, {}, "/data");
        FS.syncfs(true, function(error) {
            if (error) {
                Module.vxNoFiles = true;
                console.warn("The saved files could not be read (they are kept in memory this visit): " + error);
            }
            _vx_web_start();
        });
    } catch (e) {
        // A page without storage of its own (a sandboxed frame): the files live in memory.
        Module.vxNoFiles = true;
        console.warn("The saved files are kept in memory this visit: " + e);
        _vx_web_start();
    }
});
// clang-format on

// Writes /data back to IndexedDB (in the background; a newer call waits for the one running).
// clang-format off
EM_JS(void, vx_save_data, (), {
    if (Module.vxNoFiles) return;
    if (window.vxPage && window.vxPage.steppedAside) return;  // another tab has the game now
    if (Module.vxSyncing) {
        Module.vxSyncAgain = true;
        return;
    }
    Module.vxSyncing = true;
    FS.syncfs(false, function(error) {
        Module.vxSyncing = false;
        if (error) console.warn("The saved files could not be written: " + error);
        if (Module.vxSyncAgain) {
            Module.vxSyncAgain = false;
            _vx_save_data_again();
        }
    });
});
// clang-format on

// The canvas's box on the page, CSS pixels: [left, top, width, height].
// clang-format off
EM_JS(void, vx_canvas_box, (double* box), {
    var r = Module.canvas.getBoundingClientRect();
    HEAPF64[(box >> 3) + 0] = r.left;
    HEAPF64[(box >> 3) + 1] = r.top;
    HEAPF64[(box >> 3) + 2] = r.width;
    HEAPF64[(box >> 3) + 3] = r.height;
});
// clang-format on

struct WebRun {
    LaunchOptions options;
    std::unique_ptr<App> app;
    std::unique_ptr<GameWiring> wiring;
    InputModule* input = nullptr;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
    double lastFrameMs = 0;
    double lastFileSaveMs = 0;
    bool paused = false;
    unsigned pauseReasons = 0;  // c_pausedHidden | c_pausedByPage
    bool presented = false;
    bool ended = false;
    bool mouseDown = false;
    glm::vec2 lastMouse{0};
    std::map<long, TouchId> fingers;
    TouchId nextFinger = -2;
    double pageStartMs = 0;
    double frameCpuMs = 0;  // the game's own time in its frames (its CPU on the page's thread)
};

WebRun* g_run = nullptr;

// A point of the page (CSS pixels from the viewport's top left) in the canvas's reference pixels.
glm::vec2 PageToReference(double x, double y) {
    double box[4] = {0, 0, 1, 1};
    vx_canvas_box(box);
    const double w = std::max(1.0, box[2]), h = std::max(1.0, box[3]);
    const Vec2 screen(static_cast<float>(std::max(1, Screen::width())),
                      static_cast<float>(std::max(1, Screen::height())));
    const Vec2 pixel(static_cast<float>((x - box[0]) / w) * screen.x,
                     static_cast<float>(1.0 - (y - box[1]) / h) * screen.y);
    return ScreenToReference(pixel, screen);
}

void CancelTouches(WebRun& run) {
    if (!run.input) return;
    if (run.mouseDown) run.input->QueuePlatformTouch(c_mouseTouch, InputModule::Phase::Cancel, run.lastMouse);
    run.mouseDown = false;
    for (auto& [finger, id] : run.fingers)
        run.input->QueuePlatformTouch(id, InputModule::Phase::Cancel, glm::vec2(0));
    run.fingers.clear();
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    WebRun* run = g_run;
    if (!run || !run->input || run->paused) return EM_TRUE;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const glm::vec2 at = PageToReference(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            TouchId id = run->nextFinger--;
            run->fingers[t.identifier] = id;
            run->input->QueuePlatformTouch(id, InputModule::Phase::Down, at);
            continue;
        }
        auto it = run->fingers.find(t.identifier);
        if (it == run->fingers.end()) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            run->input->QueuePlatformTouch(it->second, InputModule::Phase::Move, at);
        } else {
            run->input->QueuePlatformTouch(
                it->second,
                type == EMSCRIPTEN_EVENT_TOUCHEND ? InputModule::Phase::Up : InputModule::Phase::Cancel, at);
            run->fingers.erase(it);
        }
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made from the fingers
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    WebRun* run = g_run;
    if (!run || !run->input || run->paused || e->button != 0) return EM_FALSE;
    const glm::vec2 at = PageToReference(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            run->mouseDown = true;
            run->lastMouse = at;
            run->input->QueuePlatformTouch(c_mouseTouch, InputModule::Phase::Down, at);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (!run->mouseDown) return EM_FALSE;
            run->lastMouse = at;
            run->input->QueuePlatformTouch(c_mouseTouch, InputModule::Phase::Move, at);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (!run->mouseDown) return EM_FALSE;
            run->mouseDown = false;
            run->lastMouse = at;
            run->input->QueuePlatformTouch(c_mouseTouch, InputModule::Phase::Up, at);
            return EM_TRUE;
        default:
            return EM_FALSE;
    }
}

void SetPaused(WebRun& run, unsigned reason, bool on) {
    run.pauseReasons = on ? run.pauseReasons | reason : run.pauseReasons & ~reason;
    on = run.pauseReasons != 0;
    if (on == run.paused || run.ended || !run.app) return;
    run.paused = on;
    TrustedClock* trusted = Services::Get<TrustedClock>();
    AudioDevice::Current().SetPaused(on);
    if (on) {
        CancelTouches(run);
        if (trusted) trusted->OnPause();
        vx_save_data();
    } else {
        if (trusted) trusted->OnResume();
        run.lastFrameMs = emscripten_get_now();  // the time in the background is not game time
    }
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (g_run) SetPaused(*g_run, c_pausedHidden, e->hidden != 0);
    return EM_FALSE;
}

// The drawing buffer follows the canvas's size on the page times the device pixel ratio.
void FitDrawingBuffer() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(c_canvas, &cssWidth, &cssHeight);
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, c_maxPixelRatio);
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    int current[2] = {0, 0};
    emscripten_get_canvas_element_size(c_canvas, &current[0], &current[1]);
    if (current[0] != width || current[1] != height)
        emscripten_set_canvas_element_size(c_canvas, width, height);
    Screen::SetSize(width, height);
}

void End(WebRun& run) {
    if (run.ended) return;
    run.ended = true;
    emscripten_cancel_main_loop();
    const bool failed = run.app->Failed();
    run.app->Shutdown();
    vx_save_data();
    vx_page_message(failed ? "The game stopped because of an error (the browser's console says which)."
                           : "The game has ended. Reload the page to play again.");
}

void Frame() {
    WebRun& run = *g_run;
    if (run.ended) return;
    const double now = emscripten_get_now();
    if (run.paused) {
        run.lastFrameMs = now;
        return;
    }
    // A frame after a long stall (a debugger, a slow tab) is not a long stretch of game time.
    const double delta = std::min(0.25, (now - run.lastFrameMs) / 1000.0);
    run.lastFrameMs = now;
    FitDrawingBuffer();
    run.app->Frame(delta);
    run.frameCpuMs += emscripten_get_now() - now;
    if (run.app->Failed() || run.app->IsQuitting()) {
        End(run);
        return;
    }
    if (!run.presented) {
        run.presented = true;
        Debug::Log("First frame presented after " +
                   std::to_string(static_cast<long long>(std::lround(now - run.pageStartMs))) + " ms");
        vx_page_first_frame();
    }
    if (run.options.maxSeconds > 0 && Time::time() + 1e-9 >= run.options.maxSeconds) run.app->Quit();
    if (now - run.lastFileSaveMs >= c_saveFilesEverySeconds * 1000.0) {
        run.lastFileSaveMs = now;
        vx_save_data();
    }
}

bool Start(WebRun& run) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_TRUE;
    attributes.premultipliedAlpha = EM_FALSE;
    run.gl = emscripten_webgl_create_context(c_canvas, &attributes);
    if (run.gl <= 0) {
        vx_page_message("This browser cannot show the game: it offers no WebGL 2.");
        return false;
    }
    emscripten_webgl_make_context_current(run.gl);

    AppConfig config;
    config.contentDir = run.options.contentDir;
    config.dataDir = run.options.dataDir;
    config.headless = false;
    config.seed = run.options.seed;
    config.maxSeconds = run.options.maxSeconds;
    config.scriptFile = run.options.scriptFile;
    run.app = std::make_unique<App>(config);
    run.wiring = std::make_unique<GameWiring>(*run.app, run.options);
    if (!run.wiring->Wire()) {
        vx_page_message("The game could not start (the browser's console says why).");
        return false;
    }
    std::string error;
    auto renderer = GlRenderer::Create(&error);
    if (!renderer) {
        Debug::LogError("The renderer cannot start: " + error);
        vx_page_message("This browser cannot show the game: its WebGL 2 does not run the game's shaders.");
        return false;
    }
    Debug::Log(std::string("WebGL: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    run.app->AddModule(std::make_unique<RenderModule>(std::move(renderer)));
    FitDrawingBuffer();
    if (!run.app->Start()) {
        vx_page_message("The game could not start (the browser's console says why).");
        return false;
    }
    run.input = run.app->GetModule<InputModule>();

    emscripten_set_touchstart_callback(c_canvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(c_canvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(c_canvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(c_canvas, nullptr, EM_FALSE, OnTouch);
    // Presses start on the canvas; moves and releases are followed over the whole page, so a drag
    // that leaves the canvas still ends.
    emscripten_set_mousedown_callback(c_canvas, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);

    run.lastFrameMs = emscripten_get_now();
    run.lastFileSaveMs = run.lastFrameMs;
    emscripten_set_main_loop(Frame, 0, EM_FALSE);
    // A pause asked for before the game was up holds from its first frame on.
    const unsigned asked = run.pauseReasons;
    run.pauseReasons = 0;
    if (asked) SetPaused(run, asked, true);
    return true;
}

}  // namespace
}  // namespace vx

extern "C" {

EMSCRIPTEN_KEEPALIVE void vx_web_start() {
    if (!vx::g_run) return;
    if (!vx::Start(*vx::g_run)) vx::g_run->ended = true;
}

EMSCRIPTEN_KEEPALIVE void vx_save_data_again() {
    vx::vx_save_data();
}

// The page's pause (window.vxPage.pause()/resume()): game time, sound and touches stop until it
// is lifted; the tab's visibility pauses on its own account.
EMSCRIPTEN_KEEPALIVE void vx_page_pause(int on) {
    if (vx::g_run) vx::SetPaused(*vx::g_run, vx::c_pausedByPage, on != 0);
}

// For the page's tests: the state of the run as JSON (the scene, game time, saved level and
// coins, and where the player's figure is).
EMSCRIPTEN_KEEPALIVE const char* vx_test_state() {
    static std::string text;
    nlohmann::json state = nlohmann::json::object();
    vx::WebRun* run = vx::g_run;
    if (run && run->app && !run->ended) {
        state["scene"] = run->app->activeSceneName();
        state["time"] = vx::Time::time();
        state["frame"] = vx::Time::frameCount();
        state["level"] = vx::SaveData::Level();
        state["coins"] = vx::SaveData::Coins();
        state["screen"] = {vx::Screen::width(), vx::Screen::height()};
        state["cpuMs"] = run->frameCpuMs;
        if (auto* player = vx::PlayerController::Instance.Get()) {
            const vx::Vec3 p = player->PelvisPosition();
            state["player"] = {p.x, p.y, p.z};
        }
    }
    state["ended"] = !run || run->ended;
    text = state.dump();
    return text.c_str();
}

// For the page's tests: where the first active, interactable button bound to `handler` is, as
// fractions of the canvas from its top left; "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* vx_test_button(const char* handler) {
    static std::string text;
    text.clear();
    vx::WebRun* run = vx::g_run;
    if (!run || !run->app || run->ended) return text.c_str();
    for (vx::Button* b : run->app->world().FindObjectsOfType<vx::Button>()) {
        if (!b->IsInteractable() || !b->onClick().IsBoundTo(handler)) continue;
        auto* rect = b->gameObject().GetComponent<vx::RectTransform>();
        if (!rect) continue;
        auto corners = rect->GetWorldCorners();
        const float x = (corners[0].x + corners[2].x) * 0.5f, y = (corners[0].y + corners[2].y) * 0.5f;
        const float w = static_cast<float>(std::max(1, vx::Screen::width()));
        const float h = static_cast<float>(std::max(1, vx::Screen::height()));
        text = nlohmann::json::array({x / w, 1.0f - y / h}).dump();
        break;
    }
    return text.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    static vx::WebRun run;
    run.pageStartMs = 0;  // emscripten_get_now() counts from the page's start
    int exitCode = 0;
    auto options = vx::ParseLaunchOptions(argc, argv, &exitCode);
    if (!options) {
        vx::vx_page_message("The page's launch options are not understood (the browser's console says why).");
        return exitCode;
    }
    // The browser build keeps its content and saved files in fixed places of its file system.
    options->headless = false;
    options->contentDir = "/content";
    options->settingsFile = "/content/config/app.json";
    options->dataDir = "/data";
    run.options = *options;
    vx::LogCapture::Install();
    vx::g_run = &run;
    vx::vx_mount_data();
    return 0;
}
