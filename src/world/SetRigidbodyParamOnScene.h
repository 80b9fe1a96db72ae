#pragma once
// Switches the physics bodies below an object to interpolated drawing, so that objects moved by
// the physics step look smooth at any frame rate. Game code still sees the last step's pose.

#include "engine/Component.h"

namespace vx {

class SetRigidbodyParamOnScene : public Component {
public:
    /// With `m_isUsed`, every body on this object and its active descendants is interpolated.
    void Start() override;

    bool m_isUsed = false;
};

}  // namespace vx
