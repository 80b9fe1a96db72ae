/*
 * Registers MenuGameOver by name, with CanvasFunctions as its base.
 */
#include "ui/MenuGameOver.h"

#include "engine/Registry.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<MenuGameOver>("MenuGameOver").Base<CanvasFunctions>().Done();
}  // namespace

}  // namespace vx
