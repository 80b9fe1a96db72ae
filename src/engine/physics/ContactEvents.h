#pragma once
// Contact and trigger events after a physics step: Bullet's manifolds are gathered into a list
// of touching collider pairs, which is compared with the last step's to find what began (enter),
// goes on (stay) and ended (exit); then the callbacks are dispatched from that list, triggers
// first, then collisions, each as exits, enters, stays, pairs in instance-id order.
//
// A pair touches when a manifold point is at most 1 cm apart; CCD's predicted manifolds do not
// count. Solid pairs need a non-kinematic body; trigger pairs any body. A collider that leaves
// the simulation ends its pairs: their exits are delivered after the batch in progress (none for
// a scene being unloaded).

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/physics/PhysicsInternals.h"

class btCollisionObject;

namespace vx {

class BulletWorld;
class Collider;

class PhysicsInternals::ContactEvents {
public:
    ContactEvents(BulletWorld& world, PhysicsScene& scene);
    ~ContactEvents();

    /// After a step: gathers the touching pairs and dispatches their callbacks.
    void GatherAndDispatch();
    /// A collider leaves: its pairs end (exits queued, what rested on it is woken).
    void EndPairsOf(uint64_t colliderId);
    /// Forgets every pair without reporting (a fresh world).
    void Clear();
    /// While a scene unloads, ended pairs report nothing.
    void SetUnloading(bool unloading) { m_unloading = unloading; }
    /// True while callbacks are being delivered.
    bool dispatching() const { return m_dispatching; }

    /// The collider behind a Bullet object (and child shape of a compound), or null.
    static Collider* Resolve(const btCollisionObject* object, int childIndex);

private:
    /// A touching or overlapping pair of colliders, lower instance id first.
    struct PairKey {
        uint64_t a = 0, b = 0;
        auto operator<=>(const PairKey&) const = default;
    };
    struct PairState {
        Ref<Collider> a, b;
        bool trigger = false;
        bool ended = false;  // a collider of the pair left while callbacks ran
    };
    /// The lists a step's gathering and dispatch work in, kept from step to step so that a
    /// step allocates nothing once they have grown to the level's size.
    struct Scratch;

    void DeliverDeferredExits();
    /// Drops the pairs that ended while callbacks ran.
    void SweepEnded();

    BulletWorld& m_world;
    PhysicsScene& m_scene;
    // Sorted by key. While callbacks run, pairs that end are only marked, so that the list the
    // batch is dispatched from stays as it is.
    std::vector<std::pair<PairKey, PairState>> m_touching;
    std::vector<PairState> m_deferredExits;
    std::unique_ptr<Scratch> m_scratch;
    bool m_unloading = false;
    bool m_dispatching = false;
    bool m_anyEnded = false;
};

}  // namespace vx
