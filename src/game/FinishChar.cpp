/*
 * Publishes the pose holder, shows its skeleton, then gives its animator an animation picked from
 * the scene's AssetContainer; without an animator it stops after the skeleton, and without the
 * container it only warns.
 */
#include "game/FinishChar.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "game/AssetContainer.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<FinishChar>("FinishChar")
                              .Field("m_bones", &FinishChar::m_bones)
                              .Field("m_animator", &FinishChar::m_animator)
                              .Handler("Enable", &FinishChar::Enable)
                              .Done();
}  // namespace

void FinishChar::Awake() {
    Instance = this;
    // Comes before both checks, so the skeleton shows even when no animation can be assigned.
    Enable();
    if (!m_animator) return;
    if (AssetContainer* assets = AssetContainer::Instance()) {
        m_animator->runtimeAnimatorController = PickAnimation(assets->finishAnimation, "finish animations");
    } else {
        Debug::LogWarning(
            "FinishChar: the scene has no AssetContainer; the finish pose holder stays unanimated");
    }
}

void FinishChar::Enable() {
    if (m_bones) m_bones->gameObject().SetActive(true);
}

}  // namespace vx
