#pragma once
// The relay on each body part of the player's figure: forwards the part's contacts to the
// player's controller (trampolines) and keeps the level state's shared grounded flag.
//
//   trigger entered / left     GetCollide(other, true / false, part, "TRIGGER")
//   contact begins             GetCollide(other, true, part, "COLLIDER"); a landing sound unless
//                              the other side is tagged "Player" or "NoJump", the level is not
//                              being played (the figure standing as the level loads) or the
//                              figure took off less than `c_takeOffSeconds` ago; a puff of dust
//                              where it lands when it comes down at `c_hardLandingSpeed` or more
//   contact continues          grounded = true unless the other side is "Player" or "NoJump"
//   contact ends               GetCollide(other, false, part, "COLLIDER"); grounded = false unless
//                              a part of the figure still touches ground (GroundRelay)
//
// Meeting a course piece during play (a trampoline, a moving or turning platform, an air stream)
// writes a "piece" line to the trace, so that a run shows which pieces it used.
//
// So a figure lying across two pieces of ground stays grounded and takes the next swipe. After a
// landing the flag turns true with the first continuing contact. Main thread only.

#include "engine/MathUtil.h"
#include "game/GroundRelay.h"

namespace vx {

class CollosionDetection final : public GroundRelay {
public:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;

    /// Contacts this soon after a push are the take-off, not a landing (seconds).
    static constexpr float c_takeOffSeconds = 0.25f;
    /// Speed into the surface of a hard landing, m/s.
    static constexpr float c_hardLandingSpeed = 6.0f;

private:
    static void Dust(const Vec3& at, float speed);
};

}  // namespace vx
