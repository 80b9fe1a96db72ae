#pragma once
// Gives back the pages of the program's libraries that only loading read (see ResidentPages.h)
// at the moments a scene has touched all it needs for a while: when it has loaded (the window,
// the GL driver and the shader programs are made by then) and again after its first frames have
// been drawn, when the driver has compiled what the scene's draws need. A page read again later
// comes back from the page cache at the cost of a minor fault, once.
//
// A component of its own, on an object of every level; nothing else reads it. Main thread.

#include "engine/Component.h"

namespace vx {

class LibraryPageRelease final : public Component {
public:
    void Awake() override;
    void Update() override;

    /// Frames after the scene's load at which the pages are given back again.
    static constexpr long long c_releaseFrames[] = {2, 30};

private:
    long long m_loadFrame = 0;
};

}  // namespace vx
