#pragma once
// Gives back the pages of the program's libraries that only loading read (see ResidentPages.h)
// at the moments a scene has touched all it needs for a while: when it has loaded (the window,
// the GL driver and the shader programs are made by then) and again after its first frames have
// been drawn, when the driver has compiled what the scene's draws need. A page read again later
// comes back from the page cache at the cost of a minor fault, once.
//
// A release reads the process's memory map (several milliseconds): the one at the load runs
// there and then, the later ones on a thread of their own, never more than one at a time, so no
// frame waits for them. A component of its own, on an
// object of every level; nothing else reads it.

#include <future>

#include "engine/Component.h"
#include "engine/memory/ResidentPages.h"

namespace vx {

class LibraryPageRelease final : public Component {
public:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    /// Frames after the scene's load at which the pages are given back again.
    static constexpr long long c_releaseFrames[] = {2, 30};

private:
    void Release();

    long long m_loadFrame = 0;
    bool m_enabled = false;
    std::future<PageRelease> m_running;
};

}  // namespace vx
