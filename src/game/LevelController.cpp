/*
 * Applies the saved environment type to two backdrop objects, on Awake and again at each call of
 * EnvEnable.
 */
#include "game/LevelController.h"

#include "core/SaveData.h"
#include "engine/GameObject.h"
#include "engine/Registry.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<LevelController>("LevelController")
                              .Field("m_levelBack", &LevelController::m_levelBack)
                              .Field("m_greenBack", &LevelController::m_greenBack)
                              .Handler("EnvEnable", &LevelController::EnvEnable)
                              .Done();

// A backdrop the scene leaves unset is skipped.
void Show(const Ref<GameObject>& object, bool visible) {
    if (object) object->SetActive(visible);
}
}  // namespace

void LevelController::Awake() {
    Instance = this;
    EnvEnable();
}

void LevelController::EnvEnable() {
    switch (SaveData::EnvType()) {
        // Each handled value sets both objects, so the result does not depend on what was showing:
        // going from 1 to 0 also hides the green one.
        case 0:
            Show(m_levelBack, true);
            Show(m_greenBack, false);
            break;
        case 1:
            Show(m_levelBack, false);
            Show(m_greenBack, true);
            break;
        case 2:
            Show(m_levelBack, false);
            Show(m_greenBack, false);
            break;
        default:
            break;
    }
}

}  // namespace vx
