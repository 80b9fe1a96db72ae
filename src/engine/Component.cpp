/*
 * Turns a component's enable changes, delayed calls and routines into calls on the world of its
 * object. The component keeps only flags and the pointer to that object, so it must be on an
 * object first. Invoke, InvokeRepeating and StartRoutine check this and do nothing when it is not.
 */
#include "engine/Component.h"

#include "engine/Assert.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace vx {

namespace {
// TypeName returns a reference, so the empty name needs storage that outlives the call.
const std::string c_noName;
}

Component::~Component() = default;

Transform& Component::transform() const {
    return m_gameObject->transform();
}

const std::string& Component::TypeName() const {
    return m_typeName ? *m_typeName : c_noName;
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // The flag is already stored, but the world hears only of changes that take effect: switching
    // off and on again under an inactive parent never reaches it.
    if (!m_gameObject || !m_gameObject->activeInHierarchy() || m_destroyed) return;
    if (enabled) {
        m_gameObject->world().EnableComponent(*this);
    } else {
        m_gameObject->world().DisableComponent(*this);
    }
}

// A failed assertion may return, as in release builds, so callers must also test the result before
// using the object.
bool Component::OnAnObject(const char* call) const {
    // A constructor runs before the component is put on its object: delayed calls and routines
    // belong in Awake or Start.
    VX_ASSERT(m_gameObject,
              std::string(call) + " on a component that is on no object yet (called from its constructor?)");
    return m_gameObject != nullptr;
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && !m_destroyed && m_gameObject && m_gameObject->activeInHierarchy();
}

void Component::Invoke(std::string name, std::function<void()> call, float delaySeconds) {
    if (!OnAnObject("Invoke")) return;
    World::Invocation inv;
    inv.owner = this;
    inv.name = std::move(name);
    inv.call = std::move(call);
    // An absolute game time: a delay of 0.5 asked for at 12.0 is due at 12.5.
    inv.due = Time::time() + delaySeconds;
    m_gameObject->world().AddInvocation(std::move(inv));
}

void Component::InvokeRepeating(std::string name, std::function<void()> call, float firstSeconds,
                                float everySeconds) {
    if (!OnAnObject("InvokeRepeating")) return;
    World::Invocation inv;
    inv.owner = this;
    inv.name = std::move(name);
    inv.call = std::move(call);
    inv.due = Time::time() + firstSeconds;
    inv.every = everySeconds;
    m_gameObject->world().AddInvocation(std::move(inv));
}

void Component::CancelInvoke() {
    // nullopt means whatever the name, which keeps it distinct from calls named with an empty
    // string.
    m_gameObject->world().CancelInvokes(*this, std::nullopt);
}

void Component::CancelInvoke(std::string_view name) {
    m_gameObject->world().CancelInvokes(*this, name);
}

bool Component::IsInvoking(std::string_view name) const {
    return m_gameObject->world().IsInvoking(*this, name);
}

bool Component::IsInvoking() const {
    return m_gameObject->world().IsInvoking(*this, std::nullopt);
}

uint64_t Component::StartRoutine(Routine routine) {
    // m_destroyed is tested first, so a destroyed component gets 0 without an assertion.
    if (m_destroyed || !OnAnObject("StartRoutine")) return 0;
    // Only the object's activity counts here; a disabled component on an active object can still
    // start a routine.
    if (!m_gameObject->activeInHierarchy()) {
        Debug::LogWarning("A routine cannot start on '" + m_gameObject->Path() + "': the object is inactive");
        return 0;
    }
    return m_gameObject->world().AddRoutine(*this, std::move(routine));
}

void Component::StopRoutine(uint64_t id) {
    m_gameObject->world().StopRoutine(id);
}

void Component::StopAllRoutines() {
    m_gameObject->world().StopRoutines(*this);
}

}  // namespace vx
