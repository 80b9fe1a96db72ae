/*
 * Records which ground colliders each body part touches and answers for the whole figure: the
 * part's own list is asked first, then the relays on the other bodies, until one reports a
 * contact.
 */
#include "game/GroundRelay.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

bool CountsAsGround(const GameObject& other, const char* ownTag) {
    return !other.CompareTag(ownTag) && !other.CompareTag("NoJump");
}

void GroundRelay::TouchGround(Collider* ground) {
    if (!ground) return;
    // A continuing contact arrives here again and again; it is stored once.
    for (const Ref<Collider>& c : m_ground)
        if (c.Get() == ground) return;
    m_ground.emplace_back(ground);
}

void GroundRelay::LeaveGround(Collider* ground) {
    std::erase_if(m_ground, [&](const Ref<Collider>& c) { return !c || c.Get() == ground; });
}

bool GroundRelay::TouchesGround() {
    // A collider destroyed while touched reads as null; left in the list, it would keep the part
    // grounded.
    std::erase_if(m_ground, [](const Ref<Collider>& c) { return !c; });
    return !m_ground.empty();
}

bool GroundRelay::FigureTouchesGround(const std::vector<Ref<Rigidbody>>& figure) {
    if (TouchesGround()) return true;
    for (const Ref<Rigidbody>& body : figure) {
        const Rigidbody* part = body.Get();
        if (!part) continue;
        auto* relay = part->gameObject().GetComponent<GroundRelay>();
        if (relay && relay != this && relay->isActiveAndEnabled() && relay->TouchesGround()) return true;
    }
    return false;
}

}  // namespace vx
