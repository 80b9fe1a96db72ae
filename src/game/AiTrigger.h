#pragma once
// A steering zone of the rival: a trigger volume on the course with a jump direction in the X-Y
// plane. While the rival stands grounded inside, it adopts the direction (normalised; the
// vector's length does not matter). Scene field: "m_jumpVector" ([x, y]).

#include "engine/Component.h"
#include "engine/MathUtil.h"

namespace vx {

class AiTrigger final : public Component {
public:
    Vec2 m_jumpVector{0.0f};
};

}  // namespace vx
