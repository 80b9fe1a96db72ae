/*
 * Registers the SkyGradient component and its two scene fields during static initialisation,
 * before any scene can ask for them.
 */
#include "engine/render/SkyGradient.h"

#include "engine/Registry.h"

namespace vx {

namespace {
const bool s_skyGradient = Registry::Type<SkyGradient>("SkyGradient")
                               .Field("size", &SkyGradient::size)
                               .Field("colors", &SkyGradient::colors)
                               .Done();
}  // namespace

}  // namespace vx
