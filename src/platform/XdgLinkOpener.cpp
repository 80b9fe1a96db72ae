/*
 * Starts one child process per accepted link and keeps its pid until a later Open, or the
 * destructor, finds that it has exited.
 */
#include "platform/XdgLinkOpener.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/ChildProcess.h"

namespace vx {

XdgLinkOpener::~XdgLinkOpener() {
    Reap();
}

void XdgLinkOpener::Reap() {
    std::erase_if(m_children, [](pid_t pid) { return ReapIfExited(pid); });
}

bool XdgLinkOpener::Open(const std::string& url) {
    // Comes before the link check, so even a refused link clears finished children.
    Reap();
    if (!IsOpenable(url)) {
        spdlog::warn("Not opening the link '{}': only https links are opened", url);
        return false;
    }
    std::string error;
    pid_t pid = SpawnDetached({m_executable, url}, error);
    if (pid < 0) {
        spdlog::warn("Cannot open the link {}: {}", url, error);
        return false;
    }
    m_children.push_back(pid);
    return true;
}

}  // namespace vx
