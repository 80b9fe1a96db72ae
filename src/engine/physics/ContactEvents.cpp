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

struct GatheredPoint {
    Vec3 onA{0.0f}, onB{0.0f};
    Vec3 normalOnA{0.0f};  // pushes A away from B
    float distance = 0;
    float impulse = 0;
};

struct GatheredPair {
    Collider* a = nullptr;
    Collider* b = nullptr;
    std::vector<GatheredPoint> points;
};

template <class Fn>
void CallGuarded(Component& c, const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Exception in ") + hook + " of '" + c.gameObject().Path() +
                        "': " + e.what());
    }
}

/// The components that hear about a collider: those on its own object and its body's, if
/// different, less those known to lack the hook.
std::vector<Ref<Component>> Receivers(const ColliderEntry* ce, Collider& collider, Component::Hook hook) {
    std::vector<Ref<Component>> out;
    auto add = [&out, hook](GameObject& go) {
        if (!go.activeInHierarchy() || go.IsDestroyed()) return;
        for (auto& c : go.components())
            if (c->MayHave(hook)) out.emplace_back(c.get());
    };
    add(collider.gameObject());
    if (ce && ce->body && &ce->body->rb->gameObject() != &collider.gameObject())
        add(ce->body->rb->gameObject());
    return out;
}

}  // namespace

void ContactEvents::Clear() {
    m_touching.clear();
    m_deferredExits.clear();
}

void ContactEvents::EndPairsOf(uint64_t colliderId) {
    for (auto it = m_touching.begin(); it != m_touching.end();) {
        if (it->first.a == colliderId || it->first.b == colliderId) {
            if (!m_unloading) m_deferredExits.push_back(it->second);
            // What rested on the leaving collider must not hang in the air asleep.
            for (Collider* c : {it->second.a.Get(), it->second.b.Get()}) {
                ColliderEntry* ce = c ? m_scene.Find(c) : nullptr;
                if (ce && ce->body && ce->body->body && !ce->body->kinematic) ce->body->body->activate(true);
            }
            it = m_touching.erase(it);
        } else {
            ++it;
        }
    }
}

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

namespace {

enum class Phase { Exit, Enter, Stay };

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

Vec3 PointVelocity(const Rigidbody* rb, const Vec3& point) {
    return rb ? rb->GetPointVelocity(point) : Vec3(0.0f);
}

Collision MakeCollision(const Side& self, const Side& other, const GatheredPair* g, bool selfIsA) {
    Collision col;
    col.collider = other.collider;
    col.rigidbody = other.body();
    col.gameObject = col.rigidbody ? &col.rigidbody->gameObject() : &other.collider->gameObject();
    col.transform = &col.gameObject->transform();
    Vec3 at = self.collider->transform().position();
    if (g) {
        Vec3 total(0.0f);
        for (const GatheredPoint& gp : g->points) {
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
    }
    col.relativeVelocity = PointVelocity(col.rigidbody, at) - PointVelocity(self.body(), at);
    return col;
}

}  // namespace

void ContactEvents::GatherAndDispatch() {
    // Touching points by pair, gathered in manifold order and then put in pair order (a stable
    // sort keeps each pair's points in manifold order; a compound's children give a pair several
    // manifolds).
    struct KeyedPoint {
        PairKey key;
        Collider* a;
        Collider* b;
        GatheredPoint point;
    };
    std::vector<KeyedPoint> points;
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
            points.push_back({key, swap ? c1 : c0, swap ? c0 : c1, gp});
        }
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const KeyedPoint& x, const KeyedPoint& y) { return x.key < y.key; });
    std::vector<std::pair<PairKey, GatheredPair>> now;
    for (const KeyedPoint& kp : points) {
        if (now.empty() || now.back().first != kp.key) now.push_back({kp.key, GatheredPair{}});
        GatheredPair& g = now.back().second;
        g.a = kp.a;
        g.b = kp.b;
        g.points.push_back(kp.point);
    }
    auto touchingBefore = [this](const PairKey& key) {
        auto it = std::lower_bound(m_touching.begin(), m_touching.end(), key,
                                   [](const auto& entry, const PairKey& k) { return entry.first < k; });
        return it != m_touching.end() && it->first == key;
    };

    struct Event {
        Phase phase;
        PairState state;
        const GatheredPair* gathered;
    };
    std::vector<Event> events;
    for (auto& exit : m_deferredExits)
        events.push_back({Phase::Exit, exit, nullptr});
    m_deferredExits.clear();
    struct Next {
        PairKey key;
        PairState state;
        const GatheredPair* gathered;
    };
    std::vector<Next> next;  // in key order, as `now`
    for (auto& [key, g] : now) {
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
        next.push_back({key, PairState{Ref<Collider>(g.a), Ref<Collider>(g.b), trigger}, &g});
    }
    {
        size_t j = 0;
        for (auto& [key, st] : m_touching) {
            while (j < next.size() && next[j].key < key)
                ++j;
            if (j == next.size() || next[j].key != key) events.push_back({Phase::Exit, st, nullptr});
        }
    }
    for (const Next& x : next)
        events.push_back({touchingBefore(x.key) ? Phase::Stay : Phase::Enter, x.state, x.gathered});
    m_touching.clear();
    for (Next& x : next)
        m_touching.emplace_back(x.key, std::move(x.state));

    // Triggers first, then collisions; within each, exits, enters, stays; pairs in id order.
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        if (x.state.trigger != y.state.trigger) return x.state.trigger;
        return static_cast<int>(x.phase) < static_cast<int>(y.phase);
    });

    m_dispatching = true;
    for (const Event& e : events) {
        Collider* a = e.state.a.Get();
        Collider* b = e.state.b.Get();
        if (!a || !b) continue;
        const ColliderEntry* entryA = m_scene.Find(a);
        const ColliderEntry* entryB = m_scene.Find(b);
        // A pair that a callback of this batch took out of the simulation gets only its exit.
        if (e.phase != Phase::Exit && (!entryA || !entryB)) continue;
        Side sa{a, entryA}, sb{b, entryB};
        for (int side = 0; side < 2; ++side) {
            const Side& self = side == 0 ? sa : sb;
            const Side& other = side == 0 ? sb : sa;
            if (!self.collider || !other.collider) continue;
            const Component::Hook hook = HookOf(e.phase, e.state.trigger);
            std::vector<Ref<Component>> receivers = Receivers(self.entry, *self.collider, hook);
            if (receivers.empty()) continue;
            if (e.state.trigger) {
                for (Ref<Component>& r : receivers) {
                    Component* c = r.Get();
                    if (!c || !c->isActiveAndEnabled() || !e.state.a || !e.state.b) continue;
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
                Collision col =
                    MakeCollision(self, other, e.phase == Phase::Exit ? nullptr : e.gathered, side == 0);
                for (Ref<Component>& r : receivers) {
                    Component* c = r.Get();
                    if (!c || !c->isActiveAndEnabled() || !e.state.a || !e.state.b) continue;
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
    DeliverDeferredExits();
}

void ContactEvents::DeliverDeferredExits() {
    // Exits of pairs that callbacks took out of the simulation, after the batch that did it.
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
                for (Ref<Component>& r :
                     Receivers(self.entry, *self.collider, HookOf(Phase::Exit, st.trigger))) {
                    Component* c = r.Get();
                    if (!c || !c->isActiveAndEnabled()) continue;
                    if (st.trigger) {
                        CallGuarded(*c, "OnTriggerExit", [&] { c->OnTriggerExit(*other.collider); });
                    } else {
                        Collision col = MakeCollision(self, other, nullptr, side == 0);
                        CallGuarded(*c, "OnCollisionExit", [&] { c->OnCollisionExit(col); });
                    }
                }
            }
        }
        m_dispatching = false;
    }
}

}  // namespace vx
