#pragma once
// A plain message panel over the level (a notice with a close button). Its buttons call the
// canvas root's handlers; the menu itself has no behaviour of its own.

#include "ui/CanvasFunctions.h"

namespace vx {

class MenuMessage final : public CanvasFunctions {};

}  // namespace vx
