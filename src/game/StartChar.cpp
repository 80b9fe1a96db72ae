/*
 * Prepares the start pose holder: shows its skeleton, hides its mesh, records the skeleton's
 * position and picks an animation. Enable is also registered as a handler, so it can be called by
 * name.
 */
#include "game/StartChar.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "game/AssetContainer.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<StartChar>("StartChar")
                              .Field("m_bones", &StartChar::m_bones)
                              .Field("m_animator", &StartChar::m_animator)
                              .Field("m_mesh", &StartChar::m_mesh)
                              .Handler("Enable", &StartChar::Enable)
                              .Done();
}  // namespace

void StartChar::Awake() {
    Enable(true);
    if (m_mesh) m_mesh->SetActive(false);
    // Without a skeleton the start position stays at zero.
    if (m_bones) m_startPos = m_bones->transform().position();
    // Only the animation depends on the animator, so the steps above are done even when there is
    // none.
    if (!m_animator) return;
    if (AssetContainer* assets = AssetContainer::Instance()) {
        m_animator->runtimeAnimatorController = PickAnimation(assets->startAnimation, "start animations");
    } else {
        Debug::LogWarning(
            "StartChar: the scene has no AssetContainer; the start pose holder stays unanimated");
    }
}

void StartChar::Enable(bool isEnable) {
    if (m_bones) m_bones->gameObject().SetActive(isEnable);
}

}  // namespace vx
