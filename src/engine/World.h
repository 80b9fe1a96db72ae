#pragma once
// Everything alive in one run: the objects of the active scene and the objects that survive
// scene loads, with the bookkeeping of the component lifecycle, delayed calls, timed routines
// and deferred destruction. The loop (App) drives it phase by phase.
//
// Creation and destruction requested while a phase runs take effect safely: new components get
// Start before their first step; destroyed objects go at the end of the frame.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"

namespace vx {

struct Template;

/// Notified when objects and components come and go (physics, rendering and audio modules
/// keep their own lists this way).
class WorldListener {
public:
    virtual ~WorldListener() = default;
    virtual void OnComponentEnabled(Component&) {}
    virtual void OnComponentDisabled(Component&) {}
    virtual void OnComponentDestroyed(Component&) {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// Creates an active root object (its components are added by AddComponent).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    /// Destroys the object (and everything below it) at the end of the frame, or after
    /// `delaySeconds` of game time.
    void Destroy(GameObject* object, float delaySeconds = 0);
    void Destroy(Component* component);
    /// Destroys at once (hooks run as usual); for loaders undoing a failed build.
    void DestroyImmediate(GameObject* object) { DestroyNow(object); }

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return m_roots; }
    /// First root or descendant with this name or path ("A/B/C"); active objects only.
    GameObject* Find(std::string_view nameOrPath) const;

    /// Every active, enabled component of type T, in creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (const TypedComponent& tc : ComponentsOfType<T>())
            if (tc.component->isActiveAndEnabled()) out.push_back(static_cast<T*>(tc.typed));
        return out;
    }
    /// Every live component in creation order (destroyed ones excluded).
    std::vector<Component*> AllComponents() const;

    // Phases, called by the loop.
    void RunPendingStarts();
    void FixedUpdate();
    void Update();
    void RunInvokes();
    void RunRoutines();
    void LateUpdate();
    /// Destroys what was marked for destruction; called at the end of each frame.
    void FlushDestroyed();
    /// Destroys every object that does not survive scene loads, at once.
    void UnloadScene();
    /// Destroys everything (end of the run).
    void Clear();

    /// Calls `fn` on every live, started, active and enabled component, in creation order;
    /// components added during the call are skipped until the next call.
    void ForEachActive(const std::function<void(Component&)>& fn);

    void AddListener(WorldListener* listener);
    void RemoveListener(WorldListener* listener);

private:
    // The lifecycle bookkeeping, driven by GameObject (activation, components coming, reparenting)
    // and Component (enabling, delayed calls, routines), and the awakening of what the builders of
    // objects from files (scenes, templates, figures) attached without hooks: nothing else
    // registers, activates or edits the delayed calls.
    friend class GameObject;
    friend class Component;
    friend class App;
    friend class SceneLoader;
    friend class Figure;
    friend GameObject* Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation,
                                   Transform* parent);

    /// Runs Awake/OnEnable for everything active below `root` that has not had it, and queues
    /// Start. Used after a scene or template has been built and its references resolved.
    void Awaken(GameObject& root);

    void RegisterComponent(Component& c);
    void Activate(GameObject& object);
    void Deactivate(GameObject& object);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void AdoptRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> ReleaseRoot(GameObject& object);

    struct Invocation {
        Ref<Component> owner;
        std::string name;
        std::function<void()> call;
        double due = 0;
        float every = -1;  // < 0: once
        uint64_t id = 0;
        bool cancelled = false;
    };
    uint64_t AddInvocation(Invocation inv);
    /// Cancels the owner's delayed calls (only those called `name`, if given).
    void CancelInvokes(const Component& owner, std::optional<std::string_view> name);
    /// Whether the owner has a delayed call waiting (one called `name`, if given).
    bool IsInvoking(const Component& owner, std::optional<std::string_view> name) const;

    uint64_t AddRoutine(Component& owner, Routine routine);
    void StopRoutine(uint64_t id);
    void StopRoutines(const Component& owner);

    // Components of one type, in creation order, for the type queries above. The renderer and
    // the modules ask for the same few types every frame; a component's type never changes, so
    // each list is worked out once, when first asked for, and then kept up to date as components
    // come and go.
    struct TypedComponent {
        Component* component;
        void* typed;  // the same component as the queried type
    };
    using TypeCast = void* (*)(Component*);
    struct TypeList {
        TypeCast cast = nullptr;  // null: not worked out yet
        std::vector<TypedComponent> entries;
    };
    static size_t NextTypeSlot();
    template <class T>
    static size_t TypeSlot() {
        static const size_t s_slot = NextTypeSlot();
        return s_slot;
    }
    template <class T>
    const std::vector<TypedComponent>& ComponentsOfType() const {
        return ComponentsOfType(TypeSlot<T>(), [](Component* c) -> void* { return dynamic_cast<T*>(c); });
    }
    const std::vector<TypedComponent>& ComponentsOfType(size_t slot, TypeCast cast) const;

    // The components that may have one of the per-frame hooks, in creation order: a component
    // whose hook turned out to be the base class's empty one leaves its list. A component that
    // leaves a list leaves a null slot behind (so that a walk in progress neither skips nor
    // repeats anyone); the slots are closed up once they are half the list.
    //
    //
    // Beside the entries the list keeps a bit for each, set while the component can run at all
    // (started, enabled and not destroyed) and kept up to date as those change: a walk goes
    // through the set bits a word at a time and looks only at those components, so the many
    // components of inactive menus cost next to nothing.
    struct HookList {
        int walking = 0;
        size_t holes = 0;
        std::vector<Component*> entries;
        std::vector<uint64_t> runnable;  // bit i of word i / 64: entries[i] may run

        void Grow() {
            if (runnable.size() * 64 < entries.size()) runnable.push_back(0);
        }
        void SetRunnable(size_t i, bool on) {
            const uint64_t bit = uint64_t{1} << (i % 64);
            if (on)
                runnable[i / 64] |= bit;
            else
                runnable[i / 64] &= ~bit;
        }
        bool IsRunnable(size_t i) const { return (runnable[i / 64] >> (i % 64)) & 1; }
        /// The first entry from `from` on, before `end`, whose bit is set (read now: hooks that
        /// ran before may have changed it), or `end`.
        size_t NextRunnable(size_t from, size_t end) const {
            if (from >= end) return end;
            size_t word = from / 64;
            uint64_t bits = runnable[word] & (~uint64_t{0} << (from % 64));
            while (bits == 0) {
                if (++word * 64 >= end) return end;
                bits = runnable[word];
            }
            return std::min(end, word * 64 + static_cast<size_t>(std::countr_zero(bits)));
        }
    };
    enum HookSlot { c_slotFixedUpdate, c_slotUpdate, c_slotLateUpdate, c_hookSlots };
    void RunHook(HookSlot slot, Component::Hook hook, void (Component::*fn)());
    void LeaveHookList(Component& c, int slot);
    /// Brings the component's runnable bits in the hook lists up to date.
    void MarkRunnable(Component& c);
    void CompactHookList(int slot);

    /// Runs the destroy hooks of everything below `object` and takes its components out of the
    /// world's lists; the objects stay where they are until they are detached.
    void DestroySubtree(GameObject& object);
    /// Takes the component out of every list of the world (in time independent of their size,
    /// but for the type lists it is in).
    void Unlist(Component& c);
    /// Drops the components that left the world from the type lists marked while m_bulkUnlist.
    void SweepTypeLists();
    /// Deletes the object, destroyed by DestroySubtree, from its parent's children or the roots.
    void Detach(GameObject& object);
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component& c);
    void CallDisable(Component& c);
    void CompactComponents();

    struct RoutineEntry {
        Ref<Component> owner;
        Routine routine;
        uint64_t id;
        bool stopped = false;
    };
    struct TimedDestroy {
        Ref<GameObject> object;
        double at;
    };

    std::vector<std::unique_ptr<GameObject>> m_roots;
    // Creation order. A component that goes leaves a null slot behind, so that a walk in
    // progress neither skips nor repeats anyone; slots are closed up, outside walks, once they
    // are half the list (each component's slot number is kept in it).
    std::vector<Component*> m_components;
    size_t m_componentHoles = 0;
    bool m_bulkUnlist = false;
    uint64_t m_dirtyTypeLists = 0;
    int m_walking = 0;
    mutable std::vector<TypeList> m_byType;  // by TypeSlot
    HookList m_hookLists[c_hookSlots];
    std::vector<Ref<Component>> m_pendingStart;
    std::vector<Ref<GameObject>> m_pendingDestroy;
    std::vector<Ref<Component>> m_pendingComponentDestroy;
    std::vector<TimedDestroy> m_timedDestroy;
    std::vector<Invocation> m_invocations;
    std::list<RoutineEntry> m_routines;  // stable while routines start others
    std::vector<WorldListener*> m_listeners;
    uint64_t m_nextId = 1;
    bool m_clearing = false;
};

}  // namespace vx
