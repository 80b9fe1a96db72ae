#pragma once
// Base of the game's behaviours. A component lives on one game object and is called by the
// loop at fixed moments:
//
//   Awake      when the component is created; for an object that starts inactive, when it first
//              becomes active. A scene constructs all its components (fields filled from the
//              scene file) before any Awake, so constructors may publish `Instance`.
//   OnEnable   after Awake and whenever the component or its object becomes enabled/active.
//   Start      once, before the component's first FixedUpdate or Update.
//   FixedUpdate every physics step (0.02 s of game time), then the contact callbacks.
//   Update     every frame; LateUpdate after every Update and the routines.
//   OnDisable / OnDestroy when disabled or deactivated / when destroyed (also by a scene load).
//
// Delayed calls (`Invoke`) and timed routines (`StartRoutine`) belong to the component: they
// end with it. Routines also end when the object is deactivated.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/ComponentType.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace vx {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    /// Enabled, on an object active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;
    /// Destroyed (at once by Destroy, though it stays on its object until the frame's end).
    bool destroyed() const { return m_destroyed; }

    /// The registered type name (as in scene files), or "" for unregistered types.
    const std::string& TypeName() const;

    template <class T>
    T* GetComponent() const;

    /// Whether this component is a T (or derives from it), by the kept answer for its class.
    template <class T>
    bool Is() const {
        if (m_classId == 0) m_classId = ComponentTypes::IdOf(typeid(*this));
        int8_t& answer = ComponentTypes::Answer(m_classId, ComponentTypes::QueryId<T>());
        if (answer == 0) answer = IsA<T>(this) ? 1 : 2;
        return answer == 1;
    }
    /// This component as a T, or null.
    template <class T>
    T* As() {
        if (!Is<T>()) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(this);
        else
            return dynamic_cast<T*>(this);
    }

    // Lifecycle hooks. The per-frame and contact hooks below do nothing here and remember that
    // this component's class does not have them, so the loop and the contact dispatch pass it by
    // from then on; an override replaces them and never calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { m_lacksHooks |= c_hookFixedUpdate; }
    virtual void Update() { m_lacksHooks |= c_hookUpdate; }
    virtual void LateUpdate() { m_lacksHooks |= c_hookLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contact hooks, delivered after each physics step.
    virtual void OnCollisionEnter(const Collision&) { m_lacksHooks |= c_hookCollisionEnter; }
    virtual void OnCollisionStay(const Collision&) { m_lacksHooks |= c_hookCollisionStay; }
    virtual void OnCollisionExit(const Collision&) { m_lacksHooks |= c_hookCollisionExit; }
    virtual void OnTriggerEnter(Collider&) { m_lacksHooks |= c_hookTriggerEnter; }
    virtual void OnTriggerStay(Collider&) { m_lacksHooks |= c_hookTriggerStay; }
    virtual void OnTriggerExit(Collider&) { m_lacksHooks |= c_hookTriggerExit; }

    /// Bits of the hooks above that this component is known not to have.
    enum Hook : uint16_t {
        c_hookFixedUpdate = 1 << 0,
        c_hookUpdate = 1 << 1,
        c_hookLateUpdate = 1 << 2,
        c_hookCollisionEnter = 1 << 3,
        c_hookCollisionStay = 1 << 4,
        c_hookCollisionExit = 1 << 5,
        c_hookTriggerEnter = 1 << 6,
        c_hookTriggerStay = 1 << 7,
        c_hookTriggerExit = 1 << 8,
    };
    /// False once the hook was called and turned out to be the empty one of this base class.
    bool MayHave(Hook hook) const { return !(m_lacksHooks & hook); }

    // Delayed calls, in game seconds. `name` lets CancelInvoke/IsInvoking pick them out.
    void Invoke(std::string name, std::function<void()> call, float delaySeconds);
    void InvokeRepeating(std::string name, std::function<void()> call, float firstSeconds,
                         float everySeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    /// Runs `routine` at once up to its first wait; it then belongs to this component.
    /// Returns an id for StopRoutine, or 0 if the routine already ended (or the component cannot
    /// run routines because its object is inactive).
    uint64_t StartRoutine(Routine routine);
    void StopRoutine(uint64_t id);
    void StopAllRoutines();

private:
    /// False (and a failed assertion) while the component is on no object yet.
    bool OnAnObject(const char* call) const;

    // Takes the component as a parameter rather than testing `this`, which the compiler knows is
    // never null (and warns about when T is a base of the component's class).
    template <class T>
    static bool IsA(const Component* component) {
        return dynamic_cast<const T*>(component) != nullptr;
    }

    friend class World;
    friend class GameObject;
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_enableCalled = false;  // OnEnable ran and OnDisable has not
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyed = false;
    const std::string* m_typeName = nullptr;
    mutable uint32_t m_classId = 0;  // ComponentTypes number of the concrete class, 0: not yet
    uint16_t m_lacksHooks = 0;       // Hook bits
    // The world's bookkeeping: where this component sits in the world's lists, so that it leaves
    // them in constant time when it goes.
    static constexpr uint32_t c_noSlot = ~0u;
    bool m_listed = false;                                     // in the world's lists
    uint32_t m_worldSlot = c_noSlot;                           // in the list of every component
    uint32_t m_hookSlots[3] = {c_noSlot, c_noSlot, c_noSlot};  // in the per-frame hook lists
    uint64_t m_typeLists = 0;  // bit n: in the type list of type slot n (n < 63); bit 63: a later one
};

}  // namespace vx

// A game object's component queries need the whole Component, and a component's need the whole
// GameObject: both are defined here, after both classes (GameObject.h itself does not include
// this header, so the two headers form no circle).
#include "engine/GameObject.h"

namespace vx {

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : m_components)
        if (!ComponentDestroyed(*c))
            if (T* t = c->template As<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
        if (!ComponentDestroyed(*c))
            if (T* t = c->template As<T>()) out.push_back(t);
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

}  // namespace vx
