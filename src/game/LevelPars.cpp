/*
 * Looks up a level's par in the scene's list and turns every miss (no list, no entry, a negative
 * entry) into 0.
 */
#include "game/LevelPars.h"

#include "engine/Engine.h"
#include "engine/Registry.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<LevelPars>("LevelPars").Field("m_pars", &LevelPars::m_pars).Done();
}  // namespace

int LevelPars::ParFor(int level) const {
    // Level 0, the boot scene, stops here, before level - 1 could wrap to a huge index.
    if (level < 1 || static_cast<size_t>(level) > m_pars.size()) return 0;
    const int par = m_pars[static_cast<size_t>(level - 1)];
    return par > 0 ? par : 0;
}

int LevelPars::CurrentPar() {
    const LevelPars* pars = Instance.Get();
    return pars ? pars->ParFor(SceneManager::activeSceneIndex()) : 0;
}

}  // namespace vx
