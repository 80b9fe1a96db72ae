/*
 * Follows touches from frame to frame and condenses them into one summary per frame. Update
 * gathers it with Follow, hands it to OnTouches and returns to Possible once no followed touch is
 * left. Fire sets the state and calls the handler; a reset during OnTouches raises a flag that
 * silences Fire for the rest of that pass.
 */
#include "engine/input/GestureRecognizer.h"

#include <algorithm>

#include "engine/input/TouchInput.h"

namespace vx {

std::string_view ToString(GestureState state) {
    switch (state) {
        case GestureState::Possible:
            return "Possible";
        case GestureState::Began:
            return "Began";
        case GestureState::Executing:
            return "Executing";
        case GestureState::Ended:
            return "Ended";
        case GestureState::Failed:
            return "Failed";
        case GestureState::Cancelled:
            return "Cancelled";
    }
    return "Unknown";
}

int GestureRecognizer::MinimumTouchCount() const {
    return std::max(1, m_minimumTouchCount);
}

int GestureRecognizer::MaximumTouchCount() const {
    // The minimum wins a conflict: a minimum of 3 with a maximum of 2 gives 3.
    return std::max(MinimumTouchCount(), m_maximumTouchCount);
}

void GestureRecognizer::Update(const TouchInput& input) {
    // A second run in the same frame would join its new touches twice.
    if (m_seenFrame && input.Frame() == m_lastFrame) return;
    m_seenFrame = true;
    m_lastFrame = input.Frame();

    TouchSummary summary = Follow(input);
    // Testing countBefore lets the frame in which the last touch lifts still reach OnTouches.
    if (summary.countBefore == 0 && summary.joined == 0) return;
    m_updating = true;
    m_resetWhileUpdating = false;
    OnTouches(summary);
    m_updating = false;
    if (m_touches.empty() || m_resetWhileUpdating) ReturnToPossible();
}

void GestureRecognizer::Reset() {
    m_touches.clear();
    m_seenFrame = false;
    // OnTouches is still running here, so Update must reset once more after it returns.
    if (m_updating) m_resetWhileUpdating = true;
    ReturnToPossible();
}

void GestureRecognizer::Fire(GestureState state) {
    if (m_resetWhileUpdating) return;
    m_state = state;
    if (m_handler) {
        // A copy, so that a handler may replace itself.
        StateHandler handler = m_handler;
        handler(*this);
    }
}

GestureRecognizer::TouchSummary GestureRecognizer::Follow(const TouchInput& input) {
    TouchSummary summary;
    summary.time = input.Time();
    summary.countBefore = static_cast<int>(m_touches.size());
    glm::vec2 movementSum{0.0f};
    int moving = 0;

    std::erase_if(m_touches, [&](FollowedTouch& followed) {
        const Touch* touch = input.Find(followed.id);
        if (touch == nullptr) {
            // Missed its end (no update in that frame): it lifted where it was last seen.
            ++summary.lifted;
            return true;
        }
        if (touch->claimedByUi || touch->phase == TouchPhase::Cancelled) {
            ++summary.cancelled;
            return true;
        }
        // Must precede the overwrite of the stored position; a touch ending in this frame still
        // contributes its last movement.
        movementSum += touch->position - followed.position;
        ++moving;
        followed.position = touch->position;
        if (touch->phase == TouchPhase::Ended) {
            ++summary.lifted;
            return true;
        }
        return false;
    });

    for (const Touch& touch : input.Touches()) {
        if (!touch.isNew || touch.claimedByUi || touch.phase == TouchPhase::Cancelled) continue;
        ++summary.joined;
        // Measured from the start position, so a touch that begins and ends within one frame still
        // adds its movement, counting as joined and lifted without being stored.
        movementSum += touch.position - touch.startPosition;
        ++moving;
        if (touch.phase == TouchPhase::Ended) {
            ++summary.lifted;
        } else {
            m_touches.push_back({touch.id, touch.position});
        }
    }

    // The mean over contributing touches: movements of (4, 0) and (0, 2) give (2, 1).
    if (moving > 0) summary.movement = movementSum / static_cast<float>(moving);
    summary.countNow = static_cast<int>(m_touches.size());
    return summary;
}

void GestureRecognizer::ReturnToPossible() {
    m_state = GestureState::Possible;
    OnReset();
}

}  // namespace vx
