#pragma once
// The start pose holder: an animated skeleton of the figure's build at the start of the course.
// Before play the player's figure is set onto its pose every physics step; the holder's own mesh
// is hidden, so only the figure shows. It publishes itself as soon as it is constructed.
//
// When created: the skeleton is shown, the mesh hidden, the skeleton's world position recorded
// (the figure is carried to its depth when play begins), and one of the scene's start
// animations, chosen at random, is given to the animation player.

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"
#include "engine/animation/Animator.h"
#include "game/SkinBones.h"

namespace vx {

class StartChar : public Component {
public:
    StartChar() { _instance = this; }

    /// The start pose holder of the current scene; absent once its scene is unloaded.
    static StartChar* Instance() { return _instance.Get(); }

    void Awake() override;

    /// Shows or hides the holder's skeleton object (hidden when play begins).
    void Enable(bool isEnable);
    /// The skeleton object's world position when the holder was created.
    Vec3 GetStartPos() const { return m_startPos; }

    /// The holder's animated skeleton.
    Ref<SkinBones> m_bones;
    /// Plays the chosen start animation on `m_bones`.
    Ref<Animator> m_animator;
    /// The holder's own mesh, hidden when it is created.
    Ref<GameObject> m_mesh;
    Vec3 m_startPos{0.0f};

private:
    static inline Ref<StartChar> _instance;
};

}  // namespace vx
