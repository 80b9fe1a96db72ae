#pragma once
// Fades its object out once the level is completed, so that it leaves the finish to the
// celebration: the HUD's LEVEL badge would otherwise sit over the finish gate's banner while the
// camera frames the figure under it (the level-complete card names the level anyway). The object
// takes its own group opacity for the fade and is switched off at its end. Main thread only.

#include "engine/Component.h"
#include "engine/Ref.h"

namespace vx {

class CanvasGroup;

class FadeAtFinish final : public Component {
public:
    /// Seconds of real time the fade takes.
    float m_fadeSeconds = 0.3f;

    void Update() override;

private:
    Ref<CanvasGroup> m_group;
    float m_alpha = 1.0f;
};

}  // namespace vx
