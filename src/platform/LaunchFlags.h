#pragma once
// What the command line asked of this run beyond the engine's own options: offer the developer
// menu, play by itself. Set by the app before the first scene loads; read by the start-up
// parameters. Starts cleared in every run.

#include "engine/ProcessStatic.h"

namespace vx {

struct LaunchFlags {
    bool devMenu = false;
    bool autoplay = false;

    static LaunchFlags& Current() {
        static ProcessStatic<LaunchFlags> s_flags;
        return *s_flags;
    }
};

}  // namespace vx
