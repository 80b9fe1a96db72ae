/*
 * Registers the steering zone type so scenes can set its jump vector.
 */
#include "game/AiTrigger.h"

#include "engine/Registry.h"

namespace vx {

namespace {
const bool s_registered =
    Registry::Type<AiTrigger>("AiTrigger").Field("m_jumpVector", &AiTrigger::m_jumpVector).Done();
}  // namespace

}  // namespace vx
