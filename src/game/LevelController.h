#pragma once
// The backdrop switch of a level: shows one of the two backdrop variants, or neither, as the
// saved setting "env_type" says (0: the level backdrop, 1: the green backdrop, 2: none; any
// other value leaves both as the scene has them). Applied when the component is created and
// again whenever the developer menu changes the setting.

#include "engine/Component.h"
#include "engine/Ref.h"

namespace vx {

class LevelController : public Component {
public:
    /// The backdrop switch of the current scene; absent once its scene is unloaded.
    static inline Ref<LevelController> Instance;

    void Awake() override;
    /// Applies the saved backdrop setting.
    void EnvEnable();

    Ref<GameObject> m_levelBack;
    Ref<GameObject> m_greenBack;
};

}  // namespace vx
