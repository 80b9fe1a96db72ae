#pragma once
// A named thing in a scene: tag, layer, active flag, a transform, components and children.
// A game object owns its components and its children; the world owns the roots.
// The component queries (GetComponent and the like) are defined in Component.h, which every
// component's header includes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

namespace vx {

class Component;
class World;

class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void SetLayer(int layer) {
        if (m_layer == layer) return;
        m_layer = layer;
        s_layerChanges.fetch_add(1, std::memory_order_relaxed);
    }
    /// Counts the layer changes of objects in this process; a reader that keeps the last count
    /// seen knows whether any layer may have changed since.
    static uint64_t layerChanges() { return s_layerChanges.load(std::memory_order_relaxed); }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const {
        return m_activeInHierarchy >= 0 ? m_activeInHierarchy == 1 : WorkOutActive();
    }
    /// Activating calls Awake (first time), OnEnable and queues Start for the components of
    /// every object below that becomes active; deactivating calls OnDisable and ends routines.
    void SetActive(bool active);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    World& world() const { return *m_world; }

    /// The path of names from the root, separated by '/'.
    std::string Path() const;
    GameObject* parentObject() const { return m_parent; }
    /// Counts the objects given a new parent in this process; a reader that keeps the last
    /// count seen knows whether any ancestor chain may have changed since.
    static uint64_t reparentCount();
    const std::vector<std::unique_ptr<GameObject>>& children() const { return m_children; }
    bool IsDestroyed() const { return m_destroyed; }
    /// Kept when a scene is loaded (roots only; the object is made a root).
    void DontDestroyOnLoad();

    /// Adds a component and runs its lifecycle as the object's state asks.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    /// Adds without running any hook (scene loading; the world awakens the scene afterwards).
    Component* AttachComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// Every component of type T on this object and below, in depth-first order; active ones
    /// only unless `includeInactive`.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Transform* t : m_transform.DepthFirst()) {
            GameObject& go = t->gameObject();
            if (!includeInactive && !go.activeInHierarchy()) continue;
            for (T* c : go.GetComponents<T>())
                out.push_back(c);
        }
        return out;
    }
    /// First component of type T on this object or above.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* go = this; go; go = go->m_parent)
            if (T* c = go->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

private:
    friend class Transform;
    friend class World;
    static bool ComponentDestroyed(const Component& c);
    /// Moves ownership of this object under `newParent` (null: a root of its world).
    void Reparent(GameObject* newParent);
    /// The active-in-hierarchy state of this object and everything below is stale.
    void ActiveChanged();
    /// Works out and keeps the active-in-hierarchy state.
    bool WorkOutActive() const;

    static inline std::atomic<uint64_t> s_layerChanges{0};
    World* m_world;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    mutable int8_t m_activeInHierarchy = -1;  // kept state: 1 active, 0 not, -1 to be worked out
    bool m_destroyed = false;
    bool m_persistent = false;
    Transform m_transform;
    GameObject* m_parent = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<GameObject>> m_children;
};

}  // namespace vx
