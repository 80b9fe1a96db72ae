#pragma once
// What the two figures' collision relays share: the ground each body part touches, and whether
// a figure still lies on ground with any of its parts.
//
// Each relay keeps the ground colliders its part touches (begun, not yet ended). When one of its
// contacts ends, the figure counts as off the ground only when no part of it touches ground any
// more: a figure lying across two pieces, or whose pelvis slides off one piece while its legs rest
// on another, stays grounded, whatever order the step's contact news come in (an end reported
// after the other pieces' continuing contacts would otherwise leave it "in the air" though it
// lies still on ground). Main thread only.

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace vx {

class Collider;
class GameObject;
class Rigidbody;

class GroundRelay : public Component {
protected:
    /// This part touches `ground` (a contact with it began or goes on).
    void TouchGround(Collider* ground);
    /// This part's contact with `ground` ended; colliders gone since are forgotten too.
    void LeaveGround(Collider* ground);
    /// This part, or the relay of another part among `figure`'s bodies, touches ground now.
    bool FigureTouchesGround(const std::vector<Ref<Rigidbody>>& figure);

private:
    /// This part touches ground now (colliders gone since are forgotten).
    bool TouchesGround();

    std::vector<Ref<Collider>> m_ground;
};

/// Whether a surface a figure touches counts as ground: not the figure itself (`ownTag`), not
/// "NoJump".
bool CountsAsGround(const GameObject& other, const char* ownTag);

}  // namespace vx
