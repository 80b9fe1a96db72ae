/*
 * Registers MenuMain with the engine's type registry, giving CanvasFunctions as its base.
 */
#include "ui/MenuMain.h"

#include "engine/Registry.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<MenuMain>("MenuMain").Base<CanvasFunctions>().Done();
}  // namespace

}  // namespace vx
