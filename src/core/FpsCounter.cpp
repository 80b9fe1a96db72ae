#include "core/FpsCounter.h"

#include "engine/Registry.h"
#include "engine/Time.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<FpsCounter>("FpsCounter").Done();
}  // namespace

void FpsCounter::Update() {
    m_elapsed += Time::unscaledDeltaTime();
    ++m_frames;
    if (m_elapsed >= c_window) {
        m_fps = static_cast<float>(m_frames) / m_elapsed;
        m_elapsed = 0;
        m_frames = 0;
    }
}

}  // namespace vx
