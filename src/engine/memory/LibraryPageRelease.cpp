#include "engine/memory/LibraryPageRelease.h"

#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/memory/ResidentPages.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<LibraryPageRelease>("LibraryPageRelease").Done();
}  // namespace

void LibraryPageRelease::Awake() {
    m_loadFrame = Time::frameCount();
    ReleaseCleanFilePages();
}

void LibraryPageRelease::Update() {
    const long long frames = Time::frameCount() - m_loadFrame;
    for (long long at : c_releaseFrames)
        if (frames == at) ReleaseCleanFilePages();
}

}  // namespace vx
