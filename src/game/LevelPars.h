#pragma once
// The par of every level: how many jumps its recorded solution takes. The stars of a completed
// level are measured against it (core/Rewards.h).
//
// One list for the whole game, indexed by level number (entry 0 is level 1), kept in
// `templates/level/Pars.json`, which every level's Systems template carries. The list is written by
// `tools/gen_pars.py` from `content/solutions/` after the solutions are recorded again, and a test
// fails when an entry and its solution disagree. A level without an entry (or with 0) has no par.

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace vx {

class LevelPars : public Component {
public:
    /// The pars of the current scene; absent in a scene without the list.
    static inline Ref<LevelPars> Instance;

    void Awake() override { Instance = this; }

    /// The par of `level` (from 1), or 0 when the list has none for it.
    int ParFor(int level) const;
    /// The par of the level being played (the running scene's number), or 0.
    static int CurrentPar();

    /// Jumps of each level's recorded solution, level 1 first.
    std::vector<int> m_pars;
};

}  // namespace vx
