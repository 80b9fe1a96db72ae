#pragma once
// FpsCounter: the frames-per-second readout of the FPS overlay. It measures real frame time over
// half-second windows; the overlay's renderer draws Fps(). It logs nothing.

#include "engine/Component.h"

namespace vx {

class FpsCounter : public Component {
public:
    /// Length of one measuring window, in real seconds.
    static constexpr float c_window = 0.5f;

    void Update() override;
    /// Frames per second over the last full window; 0 until one has passed.
    float Fps() const { return m_fps; }

private:
    float m_fps = 0;
    float m_elapsed = 0;
    int m_frames = 0;
};

}  // namespace vx
