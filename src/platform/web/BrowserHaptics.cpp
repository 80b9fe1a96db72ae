#include "platform/web/BrowserHaptics.h"

#include <emscripten.h>

namespace vx {
namespace {

// (clang-format would split the JavaScript's === and !==.)
// clang-format off
// A browser without vibration, or one that refuses it (no touch yet, a hidden page), does nothing.
// clang-format off
EM_JS(void, vx_vibrate, (int milliseconds), {
    try {
        if (typeof navigator !== "undefined" && typeof navigator.vibrate === "function")
            navigator.vibrate(milliseconds);
    } catch (e) {
    }
});
// clang-format on

}  // namespace

void BrowserHaptics::Pulse(int milliseconds) {
    if (milliseconds > 0) vx_vibrate(milliseconds);
}

}  // namespace vx
