#pragma once
// The optional tutorial hint of a level: hidden when created, shown when play begins, and left
// visible for the rest of the level.

#include "engine/Component.h"
#include "engine/Ref.h"

namespace vx {

class LevelTutorController : public Component {
public:
    /// The hint of the current scene; absent in a level without one.
    static inline Ref<LevelTutorController> Instance;

    void Awake() override;
    /// Shows or hides the hint object.
    void EnableTutor(bool isEnable);

    Ref<GameObject> m_text;
};

}  // namespace vx
