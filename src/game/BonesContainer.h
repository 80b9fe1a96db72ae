#pragma once
// Sits on a skin's mesh object and leads to the skeleton that skin is bound to, so that wearing
// the skin can show that skeleton's root and drive its bones.

#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/SkinBones.h"

namespace vx {

class BonesContainer : public Component {
public:
    /// The `SkinBones` of this skin's skeleton.
    Ref<SkinBones> m_bonesRoot;
};

}  // namespace vx
