/*
 * Keeps the tree of objects consistent while objects change parent, active flag or components.
 * Each object is owned by exactly one list, its parent's children or the world's roots, and
 * Reparent moves that ownership. The active-in-hierarchy state is kept per object and dropped for
 * a whole subtree when a flag or a parent changes. Lifecycle work is handed to the world.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <atomic>

#include "engine/Assert.h"
#include "engine/Component.h"
#include "engine/World.h"

namespace vx {

namespace {
std::atomic<uint64_t> s_reparents{0};
}  // namespace

uint64_t GameObject::reparentCount() {
    return s_reparents.load(std::memory_order_relaxed);
}

GameObject::GameObject(World& world, std::string name)
    : m_world(&world), m_name(std::move(name)), m_transform(*this) {
}

GameObject::~GameObject() {
    // Children first, then components, so no component outlives its object's subtree.
    m_children.clear();
    m_components.clear();
}

bool GameObject::WorkOutActive() const {
    // The parent's state is worked out (and kept) first, so that nothing below a stale object
    // keeps a state of its own.
    const bool parentActive = !m_parent || m_parent->activeInHierarchy();
    m_activeInHierarchy = parentActive && m_activeSelf ? 1 : 0;
    return m_activeInHierarchy == 1;
}

void GameObject::ActiveChanged() {
    if (m_activeInHierarchy < 0) return;  // nothing below keeps a state either
    m_activeInHierarchy = -1;
    for (const auto& child : m_children)
        child->ActiveChanged();
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    // Read before the flag changes and again after the kept states are dropped, so the world hears
    // only of a real flip. Under an inactive parent both reads are false and just the flag
    // changes.
    bool was = activeInHierarchy();
    m_activeSelf = active;
    ActiveChanged();
    bool now = activeInHierarchy();
    if (!was && now) m_world->Activate(*this);
    if (was && !now) m_world->Deactivate(*this);
}

std::string GameObject::Path() const {
    std::string path = m_name;
    // For C under B under A the text grows from "C" to "B/C" to "A/B/C".
    for (const GameObject* p = m_parent; p; p = p->m_parent)
        path = p->m_name + "/" + path;
    return path;
}

void GameObject::DontDestroyOnLoad() {
    if (m_parent) m_transform.SetParent(nullptr, true);
    m_persistent = true;
}

bool GameObject::ComponentDestroyed(const Component& c) {
    return c.m_destroyed;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner is set and the component stored before the world is told, so registration can
    // already reach its object.
    raw->m_gameObject = this;
    m_components.push_back(std::move(component));
    m_world->RegisterComponent(*raw);
    return raw;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = AttachComponent(std::move(component));
    if (activeInHierarchy()) m_world->EnableComponent(*raw);
    return raw;
}

void GameObject::Reparent(GameObject* newParent) {
    if (newParent == m_parent) return;
    // Walks up from the new parent: if this object were met there, the subtree would end up owning
    // itself, so nothing is moved.
    for (GameObject* p = newParent; p; p = p->m_parent) {
        VX_ASSERT(p != this, "an object cannot become its own descendant");
        if (p == this) return;
    }
    std::unique_ptr<GameObject> self;
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
        // Ownership is moved out first; erasing a slot that still held it would destroy the
        // object.
        self = std::move(*it);
        siblings.erase(it);
    } else {
        self = m_world->ReleaseRoot(*this);
    }
    m_parent = newParent;
    s_reparents.fetch_add(1, std::memory_order_relaxed);
    // The new parent is already set, so whatever is worked out again after these two calls follows
    // the new chain.
    m_transform.WorldChanged();
    ActiveChanged();
    if (newParent) {
        newParent->m_children.push_back(std::move(self));
    } else {
        m_world->AdoptRoot(std::move(self));
    }
}

}  // namespace vx
