/*
 * Registers MenuMessage with the type registry, giving CanvasFunctions as its base.
 */
#include "ui/MenuMessage.h"

#include "engine/Registry.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<MenuMessage>("MenuMessage").Base<CanvasFunctions>().Done();
}  // namespace

}  // namespace vx
