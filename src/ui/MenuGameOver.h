#pragma once
// The game-over menu. The game has no failure, so nothing opens it today; it is kept so that a
// level may offer a retry screen. Its buttons call the canvas root's handlers.

#include "ui/CanvasFunctions.h"

namespace vx {

class MenuGameOver final : public CanvasFunctions {};

}  // namespace vx
