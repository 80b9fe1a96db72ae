#pragma once
// A backdrop's sky: one flat quad whose colour runs smoothly from its bottom edge to its top edge
// through evenly spaced colours (the first at the bottom, the last at the top; one colour is a
// flat sky, none draws nothing). It is lit and fogged like a solid surface facing the camera, so
// it reads as a wall of sky behind the course, and drawn in one call after every solid batch at
// its own depth: software GL shades only the pixels nothing in front covers, with a shader that
// does its lighting per vertex.
//
// Scene fields: "size" ([width, height] in metres of the object's local X and Y; the quad lies in
// the object's local XY plane, centred on it), "colors" (bottom to top).

#include <vector>

#include "engine/Component.h"
#include "engine/MathUtil.h"

namespace vx {

class SkyGradient final : public Component {
public:
    Vec2 size{100.0f, 50.0f};
    std::vector<Color> colors;
};

}  // namespace vx
