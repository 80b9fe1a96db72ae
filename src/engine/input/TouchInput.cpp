/*
 * Keeps one list of touches that platform reports edit in place and that the next `NextFrame`
 * sweeps. A lift or a cancel changes the phase and leaves the entry listed, so readers later in
 * the frame can still see how the touch finished. Reports look up touches that are still down,
 * while `Find` and `Claim` accept finished ones too. Accepted reports that carry a time also push
 * the shared clock forward.
 */
#include "engine/input/TouchInput.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

bool IsFinite(glm::vec2 position, double time) {
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(time);
}

}  // namespace

void TouchInput::NextFrame(double now) {
    // Must run before the loop below, which would turn Ended and Cancelled into Stationary and
    // bring lifted fingers back to life.
    std::erase_if(m_touches, [](const Touch& touch) { return !touch.IsDown(); });
    for (Touch& touch : m_touches) {
        touch.phase = TouchPhase::Stationary;
        touch.previousPosition = touch.position;
        touch.isNew = false;
    }
    if (std::isfinite(now)) AdvanceClock(now);
    ++m_frame;
}

bool TouchInput::BeginTouch(TouchId id, glm::vec2 position, double time) {
    // `Find` also matches touches that finished this frame, so an id lifted and pressed again
    // within one frame is refused until `NextFrame` drops the old entry. Ids in the list therefore
    // stay unique.
    if (!IsFinite(position, time) || Find(id) != nullptr) return false;
    Touch touch;
    touch.id = id;
    touch.phase = TouchPhase::Began;
    touch.position = position;
    touch.previousPosition = position;
    touch.startPosition = position;
    touch.startTime = time;
    touch.time = time;
    m_touches.push_back(touch);
    ++m_begun;
    AdvanceClock(time);
    return true;
}

bool TouchInput::MoveTouch(TouchId id, glm::vec2 position, double time) {
    Touch* touch = FindDown(id);
    if (touch == nullptr || !IsFinite(position, time)) return false;
    // Compared before the position is overwritten. A touch in its first frame stays Began however
    // far it moves.
    if (position != touch->position && touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
    touch->position = position;
    // An event stamped earlier than the last one cannot turn time back: 1.9 after 2.0 leaves 2.0.
    touch->time = std::max(touch->time, time);
    AdvanceClock(time);
    return true;
}

bool TouchInput::EndTouch(TouchId id, glm::vec2 position, double time) {
    Touch* touch = FindDown(id);
    if (touch == nullptr || !IsFinite(position, time)) return false;
    touch->phase = TouchPhase::Ended;
    touch->position = position;
    touch->time = std::max(touch->time, time);
    AdvanceClock(time);
    return true;
}

bool TouchInput::CancelTouch(TouchId id) {
    Touch* touch = FindDown(id);
    if (touch == nullptr) return false;
    touch->phase = TouchPhase::Cancelled;
    return true;
}

void TouchInput::CancelAll() {
    for (Touch& touch : m_touches) {
        if (touch.IsDown()) touch.phase = TouchPhase::Cancelled;
    }
}

bool TouchInput::Claim(TouchId id) {
    auto it =
        std::find_if(m_touches.begin(), m_touches.end(), [id](const Touch& touch) { return touch.id == id; });
    if (it == m_touches.end()) return false;
    it->claimedByUi = true;
    return true;
}

const Touch* TouchInput::Find(TouchId id) const {
    auto it =
        std::find_if(m_touches.begin(), m_touches.end(), [id](const Touch& touch) { return touch.id == id; });
    return it == m_touches.end() ? nullptr : &*it;
}

Touch* TouchInput::FindDown(TouchId id) {
    auto it = std::find_if(m_touches.begin(), m_touches.end(),
                           [id](const Touch& touch) { return touch.id == id && touch.IsDown(); });
    return it == m_touches.end() ? nullptr : &*it;
}

void TouchInput::AdvanceClock(double time) {
    m_time = std::max(m_time, time);
}

}  // namespace vx
