#pragma once
// `Ref<T>`: a weak handle to a game object or component that reads as null once its target is
// destroyed (by `Destroy` or by the unload of its scene). Every static `Instance` and every
// cross-frame reference in game code is a Ref; game code never keeps a raw pointer across frames.

#include <memory>
#include <type_traits>

#include "engine/Assert.h"
#include "engine/Object.h"

namespace vx {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, like a pointer
        if (target) {
            m_token = static_cast<const Object*>(target)->Token();
            m_ptr = target;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    /// The target, or null once it is destroyed.
    T* Get() const { return (m_token && m_token->target) ? m_ptr : nullptr; }
    T* operator->() const {
        T* p = Get();
        VX_ASSERT(p, "Ref used after its target was destroyed");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }

    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    void Reset() {
        m_token.reset();
        m_ptr = nullptr;
    }

private:
    std::shared_ptr<ObjectToken> m_token;
    T* m_ptr = nullptr;
};

}  // namespace vx
