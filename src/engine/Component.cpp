#include "engine/Component.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace vx {

namespace {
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
    if (!m_gameObject || !m_gameObject->activeInHierarchy() || m_destroyed) return;
    if (enabled) {
        m_gameObject->world().EnableComponent(*this);
    } else {
        m_gameObject->world().DisableComponent(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && !m_destroyed && m_gameObject && m_gameObject->activeInHierarchy();
}

void Component::Invoke(std::string name, std::function<void()> call, float delaySeconds) {
    World::Invocation inv;
    inv.owner = this;
    inv.name = std::move(name);
    inv.call = std::move(call);
    inv.due = Time::time() + delaySeconds;
    m_gameObject->world().AddInvocation(std::move(inv));
}

void Component::InvokeRepeating(std::string name, std::function<void()> call, float firstSeconds,
                                float everySeconds) {
    World::Invocation inv;
    inv.owner = this;
    inv.name = std::move(name);
    inv.call = std::move(call);
    inv.due = Time::time() + firstSeconds;
    inv.every = everySeconds;
    m_gameObject->world().AddInvocation(std::move(inv));
}

void Component::CancelInvoke() {
    for (auto& inv : m_gameObject->world().invocations())
        if (inv.owner.Get() == this) inv.cancelled = true;
}

void Component::CancelInvoke(std::string_view name) {
    for (auto& inv : m_gameObject->world().invocations())
        if (inv.owner.Get() == this && inv.name == name) inv.cancelled = true;
}

bool Component::IsInvoking(std::string_view name) const {
    const auto& list = m_gameObject->world().invocations();
    return std::any_of(list.begin(), list.end(), [&](const World::Invocation& inv) {
        return !inv.cancelled && inv.owner.Get() == this && inv.name == name;
    });
}

bool Component::IsInvoking() const {
    const auto& list = m_gameObject->world().invocations();
    return std::any_of(list.begin(), list.end(), [&](const World::Invocation& inv) {
        return !inv.cancelled && inv.owner.Get() == this;
    });
}

uint64_t Component::StartRoutine(Routine routine) {
    if (m_destroyed) return 0;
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
