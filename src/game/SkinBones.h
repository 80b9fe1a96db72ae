#pragma once
// Marks a skeleton: the bones of the skeleton this component sits on. The start and finish pose
// holders and every skin's skeleton carry one. No behaviour of its own.

#include "engine/Component.h"
#include "game/Ragdoll.h"

namespace vx {

class SkinBones : public Component {
public:
    Ragdoll m_bones;
};

}  // namespace vx
