/*
 * Creates each object's shared token and process-wide id, and nulls the token's target on
 * destruction.
 */
#include "engine/Object.h"

#include <atomic>

namespace vx {

namespace {
std::atomic<uint64_t> s_nextInstanceId{1};
}

Object::Object() : m_token(std::make_shared<ObjectToken>()), m_instanceId(s_nextInstanceId++) {
    m_token->target = this;
}

Object::~Object() {
    m_token->target = nullptr;
}

}  // namespace vx
