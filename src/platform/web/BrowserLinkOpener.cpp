#include "platform/web/BrowserLinkOpener.h"

#include <emscripten.h>

#include <spdlog/spdlog.h>

namespace vx {
namespace {

// 1 when the browser opened the tab, 0 when it blocked it.
// clang-format off
EM_JS(int, vx_open_tab, (const char* url), {
    try {
        var tab = window.open(UTF8ToString(url), "_blank");
        if (!tab) return 0;
        // Clears the new page's handle on this one, which it could otherwise use to navigate it.
        tab.opener = null;
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

}  // namespace

bool BrowserLinkOpener::Open(const std::string& url) {
    if (!IsOpenable(url)) {
        spdlog::warn("Not opening the link '{}': only https links are opened", url);
        return false;
    }
    if (!vx_open_tab(url.c_str())) {
        spdlog::warn("The browser did not open a tab for {} (it blocks tabs a page opens on its own)", url);
        return false;
    }
    return true;
}

}  // namespace vx
