/*
 * Registers SkinBones under its scene name, with its bone record as a field.
 */
#include "game/SkinBones.h"

#include "engine/Registry.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<SkinBones>("SkinBones").Field("m_bones", &SkinBones::m_bones).Done();
}  // namespace

}  // namespace vx
