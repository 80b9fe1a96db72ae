#pragma once
// FpsCounter: the frames-per-second readout of the FPS overlay. It measures real frame time over
// half-second windows and shows it in its label ("60 FPS"), when it has one. It logs nothing.

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Text.h"

namespace vx {

class FpsCounter : public Component {
public:
    /// Length of one measuring window, in real seconds.
    static constexpr float c_window = 0.5f;

    void Update() override;

    /// Where the readout is shown; optional.
    Ref<Text> m_label;

private:
    float m_fps = 0;
    float m_elapsed = 0;
    int m_frames = 0;
};

}  // namespace vx
