#pragma once
// Base of everything a scene holds (game objects and components) that others may refer to.
//
// Each object owns a small shared token; `Ref<T>` keeps the token, not the object, and reads
// the object through it. Destroying an object clears its token, so every handle to it reads as
// absent from then on instead of dangling.

#include <cstdint>
#include <memory>
#include <string>

namespace vx {

class Object;

/// The shared liveness token of an object. `target` is null once the object is gone.
struct ObjectToken {
    Object* target = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique for the process, never reused.
    uint64_t InstanceId() const { return m_instanceId; }
    const std::shared_ptr<ObjectToken>& Token() const { return m_token; }

private:
    std::shared_ptr<ObjectToken> m_token;
    uint64_t m_instanceId;
};

}  // namespace vx
