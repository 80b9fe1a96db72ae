#pragma once
// The menu before play: the level title, the play button, the shop and the sound switch. Its
// buttons call the canvas root's handlers; the menu itself has no behaviour of its own.

#include "ui/CanvasFunctions.h"

namespace vx {

class MenuMain final : public CanvasFunctions {};

}  // namespace vx
