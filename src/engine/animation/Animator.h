#pragma once
// The animation player: plays one clip on the bones below its object. The clip is the field
// `runtimeAnimatorController` (what the game calls the player's "controller"); a player without
// a clip does nothing.
//
// Every frame (Update) the playing time advances by the frame's game time × `speed` and the
// clip is sampled there: each track's bone, found by name among the object and its descendants
// (the first in depth-first order), gets the sampled local rotation and local position. Bones
// without a track, and tracks without a bone, are left alone. Disabling the player (or its
// object) stops it where it is; enabling it again plays the clip from its start. Giving it a
// different clip also starts from the beginning.
//
// With `animatePhysics` the player advances in the physics steps instead (by the step length),
// for a pose that the physics takes: it is then the same at every step whatever the frame rate.
//
// Scene fields: "runtimeAnimatorController" (a clip path, e.g. "animations/IdleBreath.json"),
// "speed" (default 1), "animatePhysics" (default false).

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/animation/AnimationClip.h"

namespace vx {

class Animator : public Component {
public:
    /// The clip to play; may be swapped at any time (playing restarts at its first frame).
    std::shared_ptr<const AnimationClip> runtimeAnimatorController;
    /// Playback rate: 1 plays in game time, 0 holds, 2 plays twice as fast.
    float speed = 1;
    /// Advance in the physics steps rather than in the frames.
    bool animatePhysics = false;

    /// Plays `clip` from its start and poses the bones at once.
    void Play(std::shared_ptr<const AnimationClip> clip);
    /// Seconds played of the current clip (before looping or clamping).
    double playingTime() const { return m_time; }
    /// Poses the bones at the current playing time without advancing it.
    void Evaluate();

    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    struct Binding {
        const AnimationClip::Track* track;
        Ref<Transform> bone;
    };
    void Bind();
    void Advance(float seconds);

    std::shared_ptr<const AnimationClip> m_boundClip;  // the clip the bindings were made for
    std::vector<Binding> m_bindings;
    double m_time = 0;
};

}  // namespace vx
