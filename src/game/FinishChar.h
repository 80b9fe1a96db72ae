#pragma once
// The finish pose holder: an animated skeleton of the figure's build inside the finish
// template, created at the finish when the level is completed. The player's figure is eased
// into its pose and the camera turns to it. When created it publishes itself, shows its
// skeleton and gives its animation player one of the scene's finish animations at random.

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/animation/Animator.h"
#include "game/SkinBones.h"

namespace vx {

class FinishChar : public Component {
public:
    /// The finish pose holder of the current scene; absent until the level is completed.
    static inline Ref<FinishChar> Instance;

    void Awake() override;

    /// Shows the holder's skeleton object.
    void Enable();

    /// The holder's animated skeleton.
    Ref<SkinBones> m_bones;
    /// Plays the chosen finish animation.
    Ref<Animator> m_animator;
};

}  // namespace vx
