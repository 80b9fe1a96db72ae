/*
 * Runs the life cycle of components: Awake and OnEnable on activation, Start from a queue, then
 * the update hooks, delayed calls and routines, and last OnDisable and OnDestroy. Each registered
 * component has a place in the main list, the hook lists and the type lists already asked for.
 * Leaving the main list or a hook list only nulls the slot, so index walks can go on while hooks
 * destroy things; CompactComponents closes the gaps later. Destroy just queues its target, and
 * FlushDestroyed runs the last hooks and frees the memory.
 */
#include "engine/World.h"

#include <algorithm>
#include <bit>
#include <exception>

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/Time.h"

namespace vx {

namespace {

// Keeps a failing hook from ending the walk that called it: a std::exception is logged with the
// component's type and path, and the caller carries on as if the hook had returned.
template <class Fn>
void Guarded(Component& c, const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogError(std::string(hook) + " of " + c.TypeName() + " on '" + c.gameObject().Path() +
                        "' failed: " + e.what());
    }
}

// Objects of the subtree that are active in the hierarchy, parents first.
std::vector<GameObject*> ActiveSubtree(GameObject& root) {
    std::vector<GameObject*> out;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        // An inactive child is left out along with everything below it. The root is taken whatever
        // its own flag says, so Deactivate still reaches the components of an object that is
        // already switched off.
        if (!go->activeSelf() && go != &root) continue;
        out.push_back(go);
        const auto& c = go->children();
        for (auto it = c.rbegin(); it != c.rend(); ++it)
            stack.push_back(it->get());
    }
    return out;
}

}  // namespace

World::World() = default;

World::~World() {
    Clear();
}

// Ownership goes to the parent or to the root list; the returned pointer is only a view of it. No
// component exists yet, so no hook runs here.
GameObject* World::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    if (parent) {
        raw->m_parent = parent;
        parent->m_children.push_back(std::move(object));
    } else {
        m_roots.push_back(std::move(object));
    }
    return raw;
}

void World::AdoptRoot(std::unique_ptr<GameObject> object) {
    m_roots.push_back(std::move(object));
}

// Hands ownership to the caller, or gives null if the object isn't a root of this world. Its
// components stay in the world's lists, so a released object has to be given a new owner, as
// AdoptRoot does.
std::unique_ptr<GameObject> World::ReleaseRoot(GameObject& object) {
    auto it = std::find_if(m_roots.begin(), m_roots.end(), [&](auto& r) { return r.get() == &object; });
    if (it == m_roots.end()) return nullptr;
    auto owned = std::move(*it);
    m_roots.erase(it);
    return owned;
}

// Joins every hook list whether or not the component may run yet; the runnable bit decides that
// and is updated later by MarkRunnable. The slot numbers stored in the component let it leave
// those lists without a search.
void World::RegisterComponent(Component& c) {
    if (!c.m_typeName) c.m_typeName = Registry::NameOf(typeid(c));
    c.m_listed = true;
    c.m_worldSlot = static_cast<uint32_t>(m_components.size());
    m_components.push_back(&c);
    for (int slot = 0; slot < c_hookSlots; ++slot) {
        c.m_hookSlots[slot] = static_cast<uint32_t>(m_hookLists[slot].entries.size());
        m_hookLists[slot].entries.push_back(&c);
        m_hookLists[slot].Grow();
        m_hookLists[slot].SetRunnable(c.m_hookSlots[slot], c.m_started && c.m_enableCalled && !c.m_destroyed);
    }
    for (size_t slot = 0; slot < m_byType.size(); ++slot) {
        TypeList& list = m_byType[slot];
        if (!list.cast) continue;
        if (void* typed = list.cast(&c)) {
            list.entries.push_back({&c, typed});
            // A 64-bit mask can't name every slot, so high ones share the last bit: slot 5 sets
            // bit 5, slots 63 and 70 both set bit 63.
            c.m_typeLists |= uint64_t{1} << std::min<size_t>(slot, 63);
        }
    }
}

// Takes the component out of every list without running hooks or freeing it. A second call does
// nothing, thanks to m_listed. The main list keeps a null in its place, so the indices of the
// others stay right during a walk.
void World::Unlist(Component& c) {
    if (!c.m_listed) return;
    c.m_listed = false;
    if (c.m_worldSlot < m_components.size() && m_components[c.m_worldSlot] == &c) {
        m_components[c.m_worldSlot] = nullptr;
        ++m_componentHoles;
    }
    c.m_worldSlot = Component::c_noSlot;
    for (int slot = 0; slot < c_hookSlots; ++slot)
        LeaveHookList(c, slot);
    if (m_bulkUnlist) {
        // A whole scene is going: its type lists are swept once at the end.
        m_dirtyTypeLists |= c.m_typeLists;
        c.m_typeLists = 0;
        return;
    }
    // Each round handles the lowest set bit and then clears it: a mask of binary 10100 visits slot
    // 2, then slot 4.
    for (uint64_t bits = c.m_typeLists; bits != 0; bits &= bits - 1) {
        const size_t bit = static_cast<size_t>(std::countr_zero(bits));
        // Bit 63 stands for every slot from 63 on.
        const size_t last = bit == 63 ? m_byType.size() : bit + 1;
        for (size_t slot = bit; slot < last; ++slot) {
            auto& entries = m_byType[slot].entries;
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const TypedComponent& tc) { return tc.component == &c; });
            if (it != entries.end()) entries.erase(it);
        }
    }
    c.m_typeLists = 0;
}

// Reads m_listed through the stored pointers, so it must run while the unlisted components are
// still in memory, that is before their objects are freed.
void World::SweepTypeLists() {
    for (uint64_t bits = m_dirtyTypeLists; bits != 0; bits &= bits - 1) {
        const size_t bit = static_cast<size_t>(std::countr_zero(bits));
        const size_t last = bit == 63 ? m_byType.size() : bit + 1;
        for (size_t slot = bit; slot < last && slot < m_byType.size(); ++slot)
            std::erase_if(m_byType[slot].entries,
                          [](const TypedComponent& tc) { return !tc.component->m_listed; });
    }
    m_dirtyTypeLists = 0;
}

void World::LeaveHookList(Component& c, int slot) {
    HookList& list = m_hookLists[slot];
    const uint32_t at = c.m_hookSlots[slot];
    c.m_hookSlots[slot] = Component::c_noSlot;
    // A slot of c_noSlot, or one that now belongs to another component, is left alone, so leaving
    // twice doesn't count a second hole.
    if (at >= list.entries.size() || list.entries[at] != &c) return;
    list.entries[at] = nullptr;
    list.SetRunnable(at, false);
    ++list.holes;
}

// Must follow each change of m_started, m_enableCalled or m_destroyed. The bit lets RunHook pass
// over idle components quickly; a missing bit means the hook isn't called at all.
void World::MarkRunnable(Component& c) {
    const bool runnable = c.m_started && c.m_enableCalled && !c.m_destroyed;
    for (int slot = 0; slot < c_hookSlots; ++slot) {
        HookList& list = m_hookLists[slot];
        const uint32_t at = c.m_hookSlots[slot];
        if (at < list.entries.size() && list.entries[at] == &c) list.SetRunnable(at, runnable);
    }
}

void World::CompactHookList(int slot) {
    HookList& list = m_hookLists[slot];
    // Waits until more than half the entries are holes, which spreads the cost: 5 holes in 10
    // entries stay, 6 are closed. During a walk of this list nothing may move, since RunHook holds
    // an index into it.
    if (list.walking > 0 || list.holes * 2 <= list.entries.size()) return;
    size_t kept = 0;
    for (size_t i = 0; i < list.entries.size(); ++i) {
        Component* c = list.entries[i];
        if (!c) continue;
        list.entries[kept] = c;
        // The target index is never above the source index, so no bit is overwritten before it has
        // been read.
        list.SetRunnable(kept, list.IsRunnable(i));
        c->m_hookSlots[slot] = static_cast<uint32_t>(kept);
        ++kept;
    }
    list.entries.resize(kept);
    list.runnable.resize((kept + 63) / 64);
    // Clears the bits past the last entry: with 70 entries kept there are two words, and the
    // second keeps its low 6 bits.
    if (kept % 64) list.runnable.back() &= (uint64_t{1} << (kept % 64)) - 1;
    list.holes = 0;
}

// Awake runs once, even on a component that is itself disabled. The flags are set before the
// hooks, so a hook that leads back here doesn't run them twice, and the conditions are tested
// after Awake because it may disable or destroy the component.
void World::EnableComponent(Component& c) {
    if (c.m_destroyed) return;
    if (!c.m_awoken) {
        c.m_awoken = true;
        Guarded(c, "Awake", [&] { c.Awake(); });
    }
    if (c.m_enabled && !c.m_enableCalled && c.gameObject().activeInHierarchy() && !c.m_destroyed) {
        c.m_enableCalled = true;
        MarkRunnable(c);
        Guarded(c, "OnEnable", [&] { c.OnEnable(); });
        for (auto* l : m_listeners)
            l->OnComponentEnabled(c);
        // m_startQueued keeps a component that is switched off and on again before its Start from
        // entering the queue twice.
        if (!c.m_started && !c.m_startQueued) {
            c.m_startQueued = true;
            m_pendingStart.push_back(&c);
        }
    }
}

// OnDisable runs only as the partner of an earlier OnEnable. Clearing the flag first makes a
// nested call from the hook return at once.
void World::CallDisable(Component& c) {
    if (!c.m_enableCalled) return;
    c.m_enableCalled = false;
    MarkRunnable(c);
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    for (auto* l : m_listeners)
        l->OnComponentDisabled(c);
}

// Unlike Deactivate, this leaves the component's routines running; they end with the owner or when
// its object becomes inactive.
void World::DisableComponent(Component& c) {
    CallDisable(c);
}

void World::Activate(GameObject& object) {
    if (!object.activeInHierarchy()) return;
    for (GameObject* go : ActiveSubtree(object)) {
        // Index loop: Awake may add components to the same object.
        for (size_t i = 0; i < go->m_components.size(); ++i) {
            // A hook may switch the object off; its remaining components then wait for the next
            // activation.
            if (!go->activeInHierarchy()) break;
            EnableComponent(*go->m_components[i]);
        }
    }
}

void World::Awaken(GameObject& root) {
    Activate(root);
}

void World::Deactivate(GameObject& object) {
    for (GameObject* go : ActiveSubtree(object)) {
        for (size_t i = 0; i < go->m_components.size(); ++i) {
            Component& c = *go->m_components[i];
            CallDisable(c);
            StopRoutines(c);
        }
    }
}

void World::Destroy(GameObject* object, float delaySeconds) {
    if (!object || object->m_destroyed) return;
    if (delaySeconds > 0) {
        // The object isn't marked yet, so it lives on normally and can still be destroyed sooner.
        // A delay of 2 asked for at game time 10 falls due at 12.
        m_timedDestroy.push_back({object, Time::time() + delaySeconds});
        return;
    }
    // The mark makes repeated calls harmless to the queue: the object enters it once. Its hooks
    // run later, in FlushDestroyed.
    object->m_destroyed = true;
    m_pendingDestroy.push_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->m_destroyed) return;
    component->m_destroyed = true;
    // Takes effect at once: the component gets no further update hooks, although OnDisable and
    // OnDestroy wait for the flush.
    MarkRunnable(*component);
    m_pendingComponentDestroy.push_back(component);
}

// OnDisable comes before OnDestroy, and a component that never had Awake gets no OnDestroy. The
// caller still has to unlist the component and release its memory.
void World::DestroyComponentNow(Component& c) {
    CallDisable(c);
    StopRoutines(c);
    if (c.m_awoken) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    c.m_destroyed = true;
    MarkRunnable(c);
    for (auto* l : m_listeners)
        l->OnComponentDestroyed(c);
}

// Runs the last hooks from parents to children but frees nothing; the owner's list must drop the
// object afterwards. Components that are no longer listed are passed over, so their hooks don't
// run a second time.
void World::DestroySubtree(GameObject& object) {
    std::vector<Transform*> subtree = object.transform().DepthFirst();
    for (Transform* t : subtree) {
        GameObject& go = t->gameObject();
        go.m_destroyed = true;
        // Index loop: a hook may add components to the same object.
        for (size_t i = 0; i < go.m_components.size(); ++i) {
            Component& c = *go.m_components[i];
            if (!c.m_listed) continue;
            DestroyComponentNow(c);
            Unlist(c);
        }
    }
    // Hooks above may have added components; they go too, without hooks of their own.
    for (Transform* t : subtree)
        for (auto& c : t->gameObject().m_components)
            Unlist(*c);
}

void World::Detach(GameObject& object) {
    auto& owners = object.m_parent ? object.m_parent->m_children : m_roots;
    // The newest objects are the likeliest to go (effects, labels): look from the back.
    auto it = std::find_if(owners.rbegin(), owners.rend(), [&](auto& c) { return c.get() == &object; });
    // This erase frees the object and all it owns. The step with next and base turns the reverse
    // iterator into a forward one for the same element, as base alone would point one past it.
    if (it != owners.rend()) owners.erase(std::next(it).base());
}

void World::DestroyNow(GameObject* object) {
    if (!object) return;
    DestroySubtree(*object);
    Detach(*object);
    CompactComponents();
}

void World::FlushDestroyed() {
    double now = Time::time();
    for (auto& td : m_timedDestroy) {
        if (td.object && Time::Reached(td.at, now)) {
            Destroy(td.object.Get());
            td.object.Reset();
        }
    }
    std::erase_if(m_timedDestroy, [](const TimedDestroy& td) { return !td.object; });

    // Hooks may destroy more things, so the queues are drained until both are empty. Each round
    // moves a queue into a local list first, which leaves the member free to take new entries
    // while the old ones are handled.
    while (!m_pendingComponentDestroy.empty() || !m_pendingDestroy.empty()) {
        auto components = std::move(m_pendingComponentDestroy);
        m_pendingComponentDestroy.clear();
        for (auto& ref : components) {
            Component* c = ref.Get();
            // The component may already have gone with its object or through a nested destroy; its
            // hooks must not run again.
            if (!c || !c->m_listed) continue;
            DestroyComponentNow(*c);
            Unlist(*c);
            GameObject& go = c->gameObject();
            auto it = std::find_if(go.m_components.begin(), go.m_components.end(),
                                   [&](auto& p) { return p.get() == c; });
            if (it != go.m_components.end()) go.m_components.erase(it);
        }
        CompactComponents();
        auto objects = std::move(m_pendingDestroy);
        m_pendingDestroy.clear();
        for (auto& ref : objects)
            DestroyNow(ref.Get());
    }
    std::erase_if(m_routines, [](const RoutineEntry& r) { return r.stopped || !r.owner; });
    std::erase_if(m_invocations, [](const Invocation& inv) { return inv.cancelled || !inv.owner; });
}

void World::UnloadScene() {
    // Every root's hooks first, then the roots go in one pass over the list: an unload costs
    // time in proportion to what the scene holds.
    std::vector<Ref<GameObject>> going;
    // Only the flag on the root counts. References are collected first because the hooks below may
    // add or remove roots.
    for (auto& r : m_roots)
        if (!r->m_persistent) going.emplace_back(r.get());
    m_bulkUnlist = true;
    for (Ref<GameObject>& go : going)
        if (go) DestroySubtree(*go);
    m_bulkUnlist = false;
    // Has to come before the roots are erased, since the sweep looks into the components that are
    // about to be freed.
    SweepTypeLists();
    // Roots that hooks created during the unload carry no destroyed mark and stay in the world.
    std::erase_if(m_roots, [](const std::unique_ptr<GameObject>& r) {
        if (r->m_persistent || !r->m_destroyed) return false;
        // Marked for the end of the frame but not yet gone: its hooks run in the flush below.
        for (Transform* t : r->transform().DepthFirst())
            for (auto& c : t->gameObject().m_components)
                if (c->m_listed) return false;
        return true;
    });
    CompactComponents();
    FlushDestroyed();
}

// Ends everything, persistent roots included. m_clearing turns a call from within a hook into a
// no-op. The type lists are dropped before the roots, so no list is left pointing at freed
// components and no sweep is needed.
void World::Clear() {
    if (m_clearing) return;
    m_clearing = true;
    std::vector<Ref<GameObject>> going;
    for (auto& r : m_roots)
        going.emplace_back(r.get());
    m_bulkUnlist = true;
    for (Ref<GameObject>& go : going)
        if (go) DestroySubtree(*go);
    m_bulkUnlist = false;
    m_dirtyTypeLists = 0;
    m_byType.clear();
    m_roots.clear();
    m_routines.clear();
    m_invocations.clear();
    m_pendingStart.clear();
    m_pendingDestroy.clear();
    m_pendingComponentDestroy.clear();
    m_timedDestroy.clear();
    m_roots.clear();
    m_components.clear();
    m_componentHoles = 0;
    for (HookList& list : m_hookLists) {
        list.entries.clear();
        list.runnable.clear();
        list.holes = 0;
    }
    m_byType.clear();
    m_clearing = false;
}

// A path is tried on each root with the right first name until one leads to an active object, so
// an inactive "Player" doesn't hide an active second one. Only a name without a slash falls back
// to the search through all levels.
GameObject* World::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    std::string_view first = nameOrPath.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    for (auto& r : m_roots) {
        if (r->name() != first) continue;
        Transform* t = rest.empty() ? &r->transform() : r->transform().Find(rest);
        if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    if (slash == std::string_view::npos) {
        // A bare name matches any active object, depth-first over the roots.
        for (auto& r : m_roots)
            for (Transform* t : r->transform().DepthFirst())
                if (t->gameObject().name() == nameOrPath && t->gameObject().activeInHierarchy())
                    return &t->gameObject();
    }
    return nullptr;
}

// Gives a copy, so the caller may create or destroy things while going through it. Disabled and
// not yet started components are included.
std::vector<Component*> World::AllComponents() const {
    std::vector<Component*> out;
    for (Component* c : m_components)
        if (c && !c->m_destroyed) out.push_back(c);
    return out;
}

void World::CompactComponents() {
    for (int slot = 0; slot < c_hookSlots; ++slot)
        CompactHookList(slot);
    // A walk over any list blocks this step, because ForEachActive counts on indices staying put.
    // After the move each component must learn its new slot, or Unlist would no longer find it.
    if (m_walking > 0 || m_componentHoles * 2 <= m_components.size()) return;
    std::erase(m_components, nullptr);
    for (size_t i = 0; i < m_components.size(); ++i)
        m_components[i]->m_worldSlot = static_cast<uint32_t>(i);
    m_componentHoles = 0;
}

// The counter is shared by all worlds and each call uses up a number, so a caller must keep the
// slot it got for its type.
size_t World::NextTypeSlot() {
    static size_t s_next = 0;
    return s_next++;
}

// The first request for a slot scans all components; from then on RegisterComponent and Unlist
// keep the list up to date. Only that first cast is stored, so a slot must stand for one type. The
// result is the live list and can hold disabled components or ones marked for destruction.
const std::vector<World::TypedComponent>& World::ComponentsOfType(size_t slot, TypeCast cast) const {
    if (slot >= m_byType.size()) m_byType.resize(slot + 1);
    TypeList& list = m_byType[slot];
    if (!list.cast) {
        list.cast = cast;
        const uint64_t bit = uint64_t{1} << std::min<size_t>(slot, 63);
        for (Component* c : m_components)
            if (void* typed = c ? cast(c) : nullptr) {
                list.entries.push_back({c, typed});
                c->m_typeLists |= bit;
            }
    }
    return list.entries;
}

void World::RunPendingStarts() {
    // A Start hook may enable further components; they are queued again and started within this
    // same call.
    while (!m_pendingStart.empty()) {
        auto pending = std::move(m_pendingStart);
        m_pendingStart.clear();
        for (auto& ref : pending) {
            Component* c = ref.Get();
            if (!c) continue;
            // Cleared even if Start is skipped below, so a component that was disabled in the
            // meantime can queue again when it is next enabled.
            c->m_startQueued = false;
            if (c->m_started || !c->m_enableCalled || !c->isActiveAndEnabled()) continue;
            // Set before the call, so a Start that throws isn't repeated and the component still
            // gets its updates.
            c->m_started = true;
            MarkRunnable(*c);
            Guarded(*c, "Start", [&] { c->Start(); });
        }
    }
}

void World::ForEachActive(const std::function<void(Component&)>& fn) {
    size_t n = m_components.size();
    ++m_walking;
    // The first bound leaves components added during the walk for the next call; the second covers
    // a list that was emptied by a hook.
    for (size_t i = 0; i < n && i < m_components.size(); ++i) {
        Component* c = m_components[i];
        if (!c || !c->m_started || !c->m_enableCalled || c->m_destroyed ||
            !c->gameObject().activeInHierarchy())
            continue;
        Guarded(*c, "update", [&] { fn(*c); });
    }
    --m_walking;
    CompactComponents();
}

// Runs one hook over the runnable entries and looks for the next bit only after each call, so a
// component disabled by an earlier one is passed over. The flags are tested again because the bit
// says nothing about the object being active. Once MayHave denies the hook, the component leaves
// this list and costs nothing in later frames.
void World::RunHook(HookSlot slot, Component::Hook hook, void (Component::*fn)()) {
    HookList& list = m_hookLists[slot];
    // Components added during the walk are not in the list yet; as in ForEachActive they wait
    // for the next call. Destroyed ones leave a null slot behind.
    const size_t n = list.entries.size();
    ++m_walking;
    ++list.walking;
    for (size_t i = list.NextRunnable(0, n); i < n; i = list.NextRunnable(i + 1, n)) {
        Component* c = list.entries[i];
        if (!c || !c->m_started || !c->m_enableCalled || c->m_destroyed ||
            !c->gameObject().activeInHierarchy())
            continue;
        Guarded(*c, "update", [&] { (c->*fn)(); });
        // (The slot is null if the call destroyed the component.)
        if (list.entries[i] && !list.entries[i]->MayHave(hook)) LeaveHookList(*list.entries[i], slot);
    }
    --list.walking;
    --m_walking;
    CompactComponents();
}

void World::FixedUpdate() {
    RunHook(c_slotFixedUpdate, Component::c_hookFixedUpdate, &Component::FixedUpdate);
}
void World::Update() {
    RunHook(c_slotUpdate, Component::c_hookUpdate, &Component::Update);
}
void World::LateUpdate() {
    RunHook(c_slotLateUpdate, Component::c_hookLateUpdate, &Component::LateUpdate);
}

// Delayed calls and routines draw their ids from the same counter.
uint64_t World::AddInvocation(Invocation inv) {
    inv.id = m_nextId++;
    m_invocations.push_back(std::move(inv));
    return m_invocations.back().id;
}

void World::RunInvokes() {
    double now = Time::time();
    size_t n = m_invocations.size();
    for (size_t i = 0; i < n && i < m_invocations.size(); ++i) {
        // Repeating calls that fall due more than once in a long frame run once per due time.
        for (int guard = 0; guard < 64; ++guard) {
            Invocation& inv = m_invocations[i];
            if (inv.cancelled || !inv.owner || !Time::Reached(inv.due, now)) break;
            // The entry is copied and updated before the call, then looked up by index again,
            // because the call itself may add or cancel invocations.
            auto call = inv.call;
            Component* owner = inv.owner.Get();
            if (inv.every >= 0) {
                // An interval of 0 still moves the due time forward by 0.0001 s. Negative
                // intervals mark calls that run once.
                inv.due += std::max(inv.every, 1e-4f);
            } else {
                inv.cancelled = true;
            }
            Guarded(*owner, "delayed call", call);
            if (m_invocations[i].every < 0) break;
        }
    }
    std::erase_if(m_invocations, [](const Invocation& inv) { return inv.cancelled || !inv.owner; });
}

// Only marks the entries, so it can be used from inside a delayed call; RunInvokes removes them.
// Without a name it cancels everything of this owner.
void World::CancelInvokes(const Component& owner, std::optional<std::string_view> name) {
    for (Invocation& inv : m_invocations)
        if (inv.owner.Get() == &owner && (!name || inv.name == *name)) inv.cancelled = true;
}

bool World::IsInvoking(const Component& owner, std::optional<std::string_view> name) const {
    return std::any_of(m_invocations.begin(), m_invocations.end(), [&](const Invocation& inv) {
        return !inv.cancelled && inv.owner.Get() == &owner && (!name || inv.name == *name);
    });
}

// Ticks the routine once right away instead of waiting for RunRoutines. Returns 0 if it ended or
// threw in that first tick, otherwise the id for StopRoutine. A finished entry is only marked, as
// RunRoutines may be walking the list at this moment.
uint64_t World::AddRoutine(Component& owner, Routine routine) {
    uint64_t id = m_nextId++;
    auto& entry = m_routines.emplace_back(RoutineEntry{&owner, std::move(routine), id});
    bool done = false;
    try {
        done = entry.routine.Tick();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("routine failed: ") + e.what());
        done = true;
    }
    if (done) {
        entry.stopped = true;
        return 0;
    }
    return id;
}

void World::StopRoutine(uint64_t id) {
    for (auto& r : m_routines)
        if (r.id == id) r.stopped = true;
}

void World::StopRoutines(const Component& owner) {
    for (auto& r : m_routines)
        if (r.owner.Get() == &owner) r.stopped = true;
}

void World::RunRoutines() {
    for (auto it = m_routines.begin(); it != m_routines.end(); ++it) {
        RoutineEntry& r = *it;
        if (r.stopped) continue;
        Component* owner = r.owner.Get();
        // An inactive object ends the routine for good; activating it again doesn't resume it. A
        // component that is merely disabled keeps its routines.
        if (!owner || owner->m_destroyed || !owner->gameObject().activeInHierarchy()) {
            r.stopped = true;
            continue;
        }
        bool done = false;
        try {
            done = r.routine.Tick();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("routine failed: ") + e.what());
            done = true;
        }
        if (done) r.stopped = true;
    }
    // Entries are removed only after the walk, which is why the stop functions just set a flag.
    std::erase_if(m_routines, [](const RoutineEntry& r) { return r.stopped || !r.owner; });
}

// The world keeps the bare pointer without owning it, so a listener has to be removed before it
// goes away.
void World::AddListener(WorldListener* listener) {
    m_listeners.push_back(listener);
}
void World::RemoveListener(WorldListener* listener) {
    std::erase(m_listeners, listener);
}

}  // namespace vx
