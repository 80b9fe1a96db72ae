#include "engine/memory/LibraryPageRelease.h"

#include <chrono>

#include "engine/App.h"
#include "engine/Registry.h"
#include "engine/Time.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<LibraryPageRelease>("LibraryPageRelease").Done();
}  // namespace

void LibraryPageRelease::Awake() {
    m_loadFrame = Time::frameCount();
    // Only a window loads a GL driver whose start-up pages are worth giving back; a headless run
    // would only fault its own hot code back in.
    const App* app = App::Current();
    m_enabled = CanReleasePages() && app && !app->config().headless;
    if (!m_enabled) return;
    // Right away: the first frame's shader compiles come next, and the pages must be gone
    // before they add theirs. The scene's load waits these few milliseconds.
    ReleaseCleanFilePages();
}

void LibraryPageRelease::Update() {
    if (!m_enabled) return;  // and no thread is started (the web build and headless runs have none)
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
