#pragma once
// Drives a TouchInput and a GestureKit frame by frame the way the platform does at 60 frames
// per second, so tests can press, drag and lift fingers.

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/input/GestureKit.h"
#include "engine/input/TouchInput.h"

namespace vx::test {

class FingerDriver {
public:
    static constexpr double c_frameTime = 1.0 / 60.0;

    GestureKit& Kit() { return m_kit; }
    TouchInput& Input() { return m_input; }

    /// One frame: `events` run between NextFrame and the kit's update.
    template <class Events>
    void Frame(Events&& events) {
        m_input.NextFrame(m_time);
        events();
        m_kit.Update(m_input);
        m_time += c_frameTime;
    }
    void Frame() {
        Frame([] {});
    }

    /// Fingers `ids` go down in one frame, finger i at `at` + (100 i, 0).
    void Press(const std::vector<TouchId>& ids, glm::vec2 at) {
        Frame([&] {
            for (std::size_t i = 0; i < ids.size(); ++i) {
                m_positions[ids[i]] = at + glm::vec2(100.0f * static_cast<float>(i), 0.0f);
                m_input.BeginTouch(ids[i], m_positions[ids[i]], m_time);
            }
        });
    }
    /// The fingers move together by `delta` over `seconds`, in equal steps of one frame each.
    void Move(const std::vector<TouchId>& ids, glm::vec2 delta, double seconds) {
        int frames = std::max(1, static_cast<int>(std::lround(seconds / c_frameTime)));
        for (int f = 0; f < frames; ++f) {
            Frame([&] {
                for (TouchId id : ids) {
                    m_positions[id] += delta / static_cast<float>(frames);
                    m_input.MoveTouch(id, m_positions[id], m_time);
                }
            });
        }
    }
    void Lift(const std::vector<TouchId>& ids) {
        Frame([&] {
            for (TouchId id : ids)
                m_input.EndTouch(id, m_positions[id], m_time);
        });
    }
    /// Frames pass with the fingers held still.
    void Hold(double seconds) {
        for (double t = 0.0; t < seconds; t += c_frameTime)
            Frame();
    }
    /// Press, move by `delta` over `seconds`, lift.
    void Stroke(const std::vector<TouchId>& ids, glm::vec2 from, glm::vec2 delta, double seconds) {
        Press(ids, from);
        Move(ids, delta, seconds);
        Lift(ids);
    }

private:
    TouchInput m_input;
    GestureKit m_kit;
    std::map<TouchId, glm::vec2> m_positions;
    double m_time = 10.0;
};

}  // namespace vx::test
