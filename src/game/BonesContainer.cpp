/*
 * Registers the component so a scene can link a skin's mesh to its skeleton.
 */
#include "game/BonesContainer.h"

#include "engine/Registry.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<BonesContainer>("BonesContainer")
                              .Field("m_bonesRoot", &BonesContainer::m_bonesRoot)
                              .Done();
}  // namespace

}  // namespace vx
