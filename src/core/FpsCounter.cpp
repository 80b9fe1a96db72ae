/*
 * Counts frames and their unscaled time, then averages once a window fills.
 */
#include "core/FpsCounter.h"

#include <string>

#include "engine/Registry.h"
#include "engine/Time.h"

namespace vx {

namespace {
const bool s_registered =
    Registry::Type<FpsCounter>("FpsCounter").Field("m_label", &FpsCounter::m_label).Done();
}  // namespace

void FpsCounter::Update() {
    m_elapsed += Time::unscaledDeltaTime();
    ++m_frames;
    if (m_elapsed >= c_window) {
        // Divides by the time actually elapsed, which can overshoot the window: 31 frames in 0.51
        // s show 61.
        m_fps = static_cast<float>(m_frames) / m_elapsed;
        m_elapsed = 0;
        m_frames = 0;
        if (Text* label = m_label.Get())
            label->SetText(std::to_string(static_cast<int>(m_fps + 0.5f)) + " FPS");
    }
}

}  // namespace vx
