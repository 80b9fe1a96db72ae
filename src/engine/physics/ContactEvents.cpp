#include "engine/physics/ContactEvents.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"

namespace vx {

using bt::FromBt;
using bt::ToBt;

namespace {

// A pair touches when a manifold point is at most this far apart (m). Bullet keeps points up to
// its breaking threshold (about 2 cm), so resting contacts hover around zero.
constexpr float c_touchDistance = 0.01f;

// One manifold point, already turned to the pair's own a/b order, which may be the reverse of
// Bullet's body order. The impulse is a magnitude along the normal.
struct GatheredPoint {
    Vec3 onA{0.0f}, onB{0.0f};
    Vec3 normalOnA{0.0f};  // pushes A away from B
    float distance = 0;
    float impulse = 0;
};

template <class Fn>
void CallGuarded(Component& c, const char* hook, Fn&& fn) {
    // A std::exception from one callback is logged here and goes no further, so the remaining
    // receivers and events of the batch still get their turn.
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Exception in ") + hook + " of '" + c.gameObject().Path() +
                        "': " + e.what());
    }
}

/// The components that hear about a collider: those on its own object and its body's, if
/// different, less those known to lack the hook. Into `out`, which is emptied first.
void Receivers(const ColliderEntry* ce, Collider& collider, Component::Hook hook,
               std::vector<Ref<Component>>& out) {
    out.clear();
    auto add = [&out, hook](GameObject& go) {
        if (!go.activeInHierarchy() || go.IsDestroyed()) return;
        for (auto& c : go.components())
            if (c->MayHave(hook)) out.emplace_back(c.get());
    };
    add(collider.gameObject());
    if (ce && ce->body && &ce->body->rb->gameObject() != &collider.gameObject())
        add(ce->body->rb->gameObject());
}

/// A touching pair of this step: its points are points[begin, end) of the gathered list.
struct GatheredPair {
    Collider* a = nullptr;
    Collider* b = nullptr;
    uint32_t begin = 0, end = 0;
};

enum class Phase : uint8_t { Exit, Enter, Stay };

// One side of a pair during dispatch. The entry is null once the collider has left the simulation,
// and body() is then null, as it is for a static collider.
struct Side {
    Collider* collider;
    const ColliderEntry* entry;
    Rigidbody* body() const { return entry && entry->body ? entry->body->rb : nullptr; }
};

Component::Hook HookOf(Phase phase, bool trigger) {
    switch (phase) {
        case Phase::Exit:
            return trigger ? Component::c_hookTriggerExit : Component::c_hookCollisionExit;
        case Phase::Enter:
            return trigger ? Component::c_hookTriggerEnter : Component::c_hookCollisionEnter;
        case Phase::Stay:
            break;
    }
    return trigger ? Component::c_hookTriggerStay : Component::c_hookCollisionStay;
}

// A side without a body counts as standing still.
Vec3 PointVelocity(const Rigidbody* rb, const Vec3& point) {
    return rb ? rb->GetPointVelocity(point) : Vec3(0.0f);
}

/// Fills `col` (all of it: it is reused from call to call) for `self`'s side of a pair whose
/// points are `points` (none for an exit).
void MakeCollision(Collision& col, const Side& self, const Side& other, const GatheredPoint* points,
                   size_t count, bool selfIsA) {
    col.collider = other.collider;
    col.rigidbody = other.body();
    col.gameObject = col.rigidbody ? &col.rigidbody->gameObject() : &other.collider->gameObject();
    col.transform = &col.gameObject->transform();
    col.contacts.clear();
    Vec3 at = self.collider->transform().position();
    Vec3 total(0.0f);
    for (size_t i = 0; i < count; ++i) {
        const GatheredPoint& gp = points[i];
        ContactPoint cp;
        cp.point = (gp.onA + gp.onB) * 0.5f;
        cp.normal = selfIsA ? gp.normalOnA : -gp.normalOnA;
        cp.separation = gp.distance;
        cp.thisCollider = self.collider;
        cp.otherCollider = other.collider;
        total += cp.normal * gp.impulse;
        col.contacts.push_back(cp);
    }
    col.impulse = total;
    if (!col.contacts.empty()) at = col.contacts[0].point;
    col.relativeVelocity = PointVelocity(col.rigidbody, at) - PointVelocity(self.body(), at);
}

}  // namespace

struct ContactEvents::Scratch {
    struct KeyedPoint {
        PairKey key;
        uint32_t order;  // manifold order, kept within a pair
        Collider* a;
        Collider* b;
        GatheredPoint point;
    };
    struct Next {
        PairKey key;
        bool trigger;
        uint32_t pair;  // index into pairs
    };
    struct Event {
        Phase phase;
        bool trigger;
        bool fromExits;  // the pair's state is exits[state], else m_touching[state]
        uint32_t state;
        uint32_t pair;  // index into pairs, or c_none
    };
    static constexpr uint32_t c_none = ~0u;
    std::vector<KeyedPoint> keyed;
    std::vector<GatheredPoint> points;  // in pair order
    std::vector<GatheredPair> pairs;    // in key order
    std::vector<Next> next;             // in key order
    std::vector<std::pair<PairKey, PairState>> touching;
    std::vector<PairState> exits;
    std::vector<Event> events, sorted;
    std::vector<Ref<Component>> receivers;
    Collision collision;
};

ContactEvents::ContactEvents(BulletWorld& world, PhysicsScene& scene)
    : m_world(world), m_scene(scene), m_scratch(std::make_unique<Scratch>()) {
}

ContactEvents::~ContactEvents() = default;

void ContactEvents::Clear() {
    m_touching.clear();
    m_deferredExits.clear();
}

void ContactEvents::EndPairsOf(uint64_t colliderId) {
    for (auto& [key, state] : m_touching) {
        if (state.ended || (key.a != colliderId && key.b != colliderId)) continue;
        if (!m_unloading) m_deferredExits.push_back({state.a, state.b, state.trigger});
        // What rested on the leaving collider must not hang in the air asleep.
        for (Collider* c : {state.a.Get(), state.b.Get()}) {
            ColliderEntry* ce = c ? m_scene.Find(c) : nullptr;
            if (ce && ce->body && ce->body->body && !ce->body->kinematic) ce->body->body->activate(true);
        }
        state.ended = true;
        m_anyEnded = true;
    }
    if (!m_dispatching) SweepEnded();
}

void ContactEvents::SweepEnded() {
    if (!m_anyEnded) return;
    std::erase_if(m_touching, [](const auto& entry) { return entry.second.ended; });
    m_anyEnded = false;
}

// The user index tells what the user pointer points to, so it must be read before the cast. For a
// compound body, child shape i has to correspond to solids[i]: with three solids, index 2 gives
// the third and index 3 gives null. A body with a single plain shape ignores the index.
Collider* ContactEvents::Resolve(const btCollisionObject* object, int childIndex) {
    switch (static_cast<NativeKind>(object->getUserIndex())) {
        case NativeKind::Body: {
            auto* be = static_cast<const BodyEntry*>(object->getUserPointer());
            if (be->solids.empty()) return nullptr;
            if (!be->compound) return be->solids[0]->collider;
            if (childIndex < 0 || childIndex >= static_cast<int>(be->solids.size())) return nullptr;
            return be->solids[static_cast<size_t>(childIndex)]->collider;
        }
        case NativeKind::Collider:
            return static_cast<const ColliderEntry*>(object->getUserPointer())->collider;
        default:
            return nullptr;
    }
}

void ContactEvents::GatherAndDispatch() {
    Scratch& s = *m_scratch;
    // Touching points by pair, gathered in manifold order and then put in pair order, each pair's
    // points in manifold order (a compound's children give a pair several manifolds).
    s.keyed.clear();
    const int n = m_world.dispatcher().getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = m_world.dispatcher().getManifoldByIndexInternal(i);
        // Most manifolds hold no touching point (contacts are kept from 10 cm on): those need no
        // look at whether CCD predicted them.
        bool touches = false;
        for (int k = 0; k < m->getNumContacts() && !touches; ++k)
            touches = m->getContactPoint(k).getDistance() <= c_touchDistance;
        if (!touches || m_world.IsPredictive(m)) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > c_touchDistance) continue;
            Collider* c0 = Resolve(o0, pt.m_index0);
            Collider* c1 = Resolve(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool swap = c0->InstanceId() > c1->InstanceId();
            PairKey key{std::min(c0->InstanceId(), c1->InstanceId()),
                        std::max(c0->InstanceId(), c1->InstanceId())};
            GatheredPoint gp;
            Vec3 onA0 = FromBt(pt.getPositionWorldOnA()), onB1 = FromBt(pt.getPositionWorldOnB());
            Vec3 normalOn0 = FromBt(pt.m_normalWorldOnB);  // points from body1 towards body0
            gp.onA = swap ? onB1 : onA0;
            gp.onB = swap ? onA0 : onB1;
            gp.normalOnA = swap ? -normalOn0 : normalOn0;
            gp.distance = pt.getDistance();
            gp.impulse = pt.getAppliedImpulse();
            s.keyed.push_back(
                {key, static_cast<uint32_t>(s.keyed.size()), swap ? c1 : c0, swap ? c0 : c1, gp});
        }
    }
    // (Ties broken by the gathering order: the order of a stable sort, without its buffer.)
    std::sort(s.keyed.begin(), s.keyed.end(), [](const Scratch::KeyedPoint& x, const Scratch::KeyedPoint& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });
    s.points.clear();
    s.pairs.clear();
    for (size_t i = 0; i < s.keyed.size(); ++i) {
        const Scratch::KeyedPoint& kp = s.keyed[i];
        if (i == 0 || s.keyed[i - 1].key != kp.key) {
            const auto at = static_cast<uint32_t>(s.points.size());
            s.pairs.push_back({kp.a, kp.b, at, at});
        }
        s.points.push_back(kp.point);
        s.pairs.back().end = static_cast<uint32_t>(s.points.size());
    }

    s.next.clear();
    for (uint32_t i = 0; i < s.pairs.size(); ++i) {
        const GatheredPair& g = s.pairs[i];
        const ColliderEntry* ea = m_scene.Find(g.a);
        const ColliderEntry* eb = m_scene.Find(g.b);
        if (!ea || !eb) continue;
        bool trigger = g.a->isTrigger() || g.b->isTrigger();
        const BodyEntry* ba = ea->body;
        const BodyEntry* bb = eb->body;
        if (trigger) {
            if (!ba && !bb) continue;
        } else if (!(ba && !ba->kinematic) && !(bb && !bb->kinematic)) {
            continue;
        }
        s.next.push_back({PairKey{g.a->InstanceId(), g.b->InstanceId()}, trigger, i});
    }

    // The pairs that ended before this step (callbacks took a collider out) exit first, then
    // those no longer touching; the pairs touching now enter or stay. The touching list is built
    // anew in key order, a pair that stays keeping its state.
    s.exits.clear();
    s.events.clear();
    for (PairState& exit : m_deferredExits) {
        s.events.push_back(
            {Phase::Exit, exit.trigger, true, static_cast<uint32_t>(s.exits.size()), Scratch::c_none});
        s.exits.push_back(std::move(exit));
    }
    m_deferredExits.clear();
    s.touching.clear();
    {
        size_t j = 0;
        for (auto& [key, st] : m_touching) {
            while (j < s.next.size() && s.next[j].key < key)
                ++j;
            if (j == s.next.size() || s.next[j].key != key) {
                s.events.push_back(
                    {Phase::Exit, st.trigger, true, static_cast<uint32_t>(s.exits.size()), Scratch::c_none});
                s.exits.push_back(std::move(st));
            }
        }
        size_t k = 0;
        for (const Scratch::Next& x : s.next) {
            while (k < m_touching.size() && m_touching[k].first < x.key)
                ++k;
            const bool before = k < m_touching.size() && m_touching[k].first == x.key;
            const GatheredPair& g = s.pairs[x.pair];
            s.events.push_back({before ? Phase::Stay : Phase::Enter, x.trigger, false,
                                static_cast<uint32_t>(s.touching.size()), x.pair});
            if (before) {
                PairState& kept = m_touching[k].second;
                kept.trigger = x.trigger;
                s.touching.emplace_back(x.key, std::move(kept));
            } else {
                s.touching.emplace_back(x.key, PairState{Ref<Collider>(g.a), Ref<Collider>(g.b), x.trigger});
            }
        }
    }
    m_touching.swap(s.touching);
    s.touching.clear();

    // Triggers first, then collisions; within each, exits, enters, stays; pairs in id order
    // (the order they were listed in above, kept within each of the six groups).
    auto group = [](const Scratch::Event& e) { return (e.trigger ? 0 : 3) + static_cast<int>(e.phase); };
    size_t starts[7] = {};
    for (const Scratch::Event& e : s.events)
        ++starts[group(e) + 1];
    for (int g = 1; g < 7; ++g)
        starts[g] += starts[g - 1];
    s.sorted.resize(s.events.size());
    for (const Scratch::Event& e : s.events)
        s.sorted[starts[group(e)]++] = e;

    m_dispatching = true;
    for (const Scratch::Event& e : s.sorted) {
        const PairState& state = e.fromExits ? s.exits[e.state] : m_touching[e.state].second;
        Collider* a = state.a.Get();
        Collider* b = state.b.Get();
        if (!a || !b) continue;
        const ColliderEntry* entryA = m_scene.Find(a);
        const ColliderEntry* entryB = m_scene.Find(b);
        // A pair that a callback of this batch took out of the simulation gets only its exit.
        if (e.phase != Phase::Exit && (!entryA || !entryB)) continue;
        const GatheredPoint* points = nullptr;
        size_t count = 0;
        if (e.pair != Scratch::c_none && e.phase != Phase::Exit) {
            const GatheredPair& g = s.pairs[e.pair];
            points = s.points.data() + g.begin;
            count = g.end - g.begin;
        }
        Side sa{a, entryA}, sb{b, entryB};
        const Component::Hook hook = HookOf(e.phase, state.trigger);
        for (int side = 0; side < 2; ++side) {
            const Side& self = side == 0 ? sa : sb;
            const Side& other = side == 0 ? sb : sa;
            Receivers(self.entry, *self.collider, hook, s.receivers);
            if (s.receivers.empty()) continue;
            if (state.trigger) {
                for (Ref<Component>& r : s.receivers) {
                    Component* c = r.Get();
                    if (!c || !c->isActiveAndEnabled() || !state.a || !state.b) continue;
                    Collider& otherCollider = *other.collider;
                    switch (e.phase) {
                        case Phase::Enter:
                            CallGuarded(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(otherCollider); });
                            break;
                        case Phase::Stay:
                            CallGuarded(*c, "OnTriggerStay", [&] { c->OnTriggerStay(otherCollider); });
                            break;
                        case Phase::Exit:
                            CallGuarded(*c, "OnTriggerExit", [&] { c->OnTriggerExit(otherCollider); });
                            break;
                    }
                }
            } else {
                Collision& col = s.collision;
                MakeCollision(col, self, other, points, count, side == 0);
                for (Ref<Component>& r : s.receivers) {
                    Component* c = r.Get();
                    if (!c || !c->isActiveAndEnabled() || !state.a || !state.b) continue;
                    switch (e.phase) {
                        case Phase::Enter:
                            CallGuarded(*c, "OnCollisionEnter", [&] { c->OnCollisionEnter(col); });
                            break;
                        case Phase::Stay:
                            CallGuarded(*c, "OnCollisionStay", [&] { c->OnCollisionStay(col); });
                            break;
                        case Phase::Exit:
                            CallGuarded(*c, "OnCollisionExit", [&] { c->OnCollisionExit(col); });
                            break;
                    }
                }
            }
        }
    }
    m_dispatching = false;
    s.receivers.clear();
    s.exits.clear();
    DeliverDeferredExits();
    SweepEnded();
}

void ContactEvents::DeliverDeferredExits() {
    // Exits of pairs that callbacks took out of the simulation, after the batch that did it.
    Scratch& s = *m_scratch;
    for (int round = 0; round < 8 && !m_deferredExits.empty(); ++round) {
        std::vector<PairState> batch = std::move(m_deferredExits);
        m_deferredExits.clear();
        m_dispatching = true;
        for (const PairState& st : batch) {
            Collider* a = st.a.Get();
            Collider* b = st.b.Get();
            if (!a || !b) continue;
            Side sa{a, m_scene.Find(a)};
            Side sb{b, m_scene.Find(b)};
            for (int side = 0; side < 2; ++side) {
                const Side& self = side == 0 ? sa : sb;
                const Side& other = side == 0 ? sb : sa;
                Receivers(self.entry, *self.collider, HookOf(Phase::Exit, st.trigger), s.receivers);
                for (Ref<Component>& r : s.receivers) {
                    Component* c = r.Get();
                    if (!c || !c->isActiveAndEnabled()) continue;
                    if (st.trigger) {
                        CallGuarded(*c, "OnTriggerExit", [&] { c->OnTriggerExit(*other.collider); });
                    } else {
                        MakeCollision(s.collision, self, other, nullptr, 0, side == 0);
                        CallGuarded(*c, "OnCollisionExit", [&] { c->OnCollisionExit(s.collision); });
                    }
                }
            }
        }
        m_dispatching = false;
        s.receivers.clear();
    }
}

}  // namespace vx
