#include "engine/memory/LibraryPageRelease.h"

#include <chrono>

#include "engine/Registry.h"
#include "engine/Time.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<LibraryPageRelease>("LibraryPageRelease").Done();
}  // namespace

void LibraryPageRelease::Awake() {
    m_loadFrame = Time::frameCount();
    if (!CanReleasePages()) return;
    // Right away: the first frame's shader compiles come next, and the pages must be gone
    // before they add theirs. The scene's load waits these few milliseconds.
    ReleaseCleanFilePages();
}

void LibraryPageRelease::Update() {
    if (!CanReleasePages()) return;  // and no thread is started (the web build has none)
    const long long frames = Time::frameCount() - m_loadFrame;
    for (long long at : c_releaseFrames)
        if (frames == at) Release();
}

void LibraryPageRelease::OnDestroy() {
    if (m_running.valid()) m_running.wait();
}

void LibraryPageRelease::Release() {
    // One that is still going covers this moment too.
    if (m_running.valid() && m_running.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    m_running = std::async(std::launch::async, ReleaseCleanFilePages);
}

}  // namespace vx
