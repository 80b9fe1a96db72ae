/*
 * Recognises swipes from per-frame touch summaries: movement adds up in a running total, and the
 * part since the last mark, a stretch, is tested for length, speed and direction. OnTouches picks
 * the step by state; a stretch that passes takes the gesture from Possible to Began, and the end
 * mode decides whether Ended follows at once, on release, or again for further stretches. The
 * steps share the total, the mark and its clock, so a frame's movement must be added before its
 * stretch is measured.
 */
#include "engine/input/SwipeGestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace vx {

namespace {

// Negative, infinite and NaN settings read as 0, which lifts that requirement instead of making it
// unreachable.
float NonNegative(float value) {
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

}  // namespace

std::string_view ToString(SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::None:
            return "None";
        case SwipeDirection::Left:
            return "Left";
        case SwipeDirection::Right:
            return "Right";
        case SwipeDirection::Up:
            return "Up";
        case SwipeDirection::Down:
            return "Down";
    }
    return "Unknown";
}

float SwipeGestureRecognizer::MinimumDistance() const {
    return NonNegative(m_minimumDistance);
}

float SwipeGestureRecognizer::MinimumSpeed() const {
    return NonNegative(m_minimumSpeed);
}

float SwipeGestureRecognizer::DirectionThreshold() const {
    return NonNegative(m_directionThreshold);
}

SwipeDirection SwipeGestureRecognizer::EndDirection() const {
    if (m_total.x == 0.0f && m_total.y == 0.0f) return SwipeDirection::None;
    // A tie goes to the horizontal: a total of (5, -5) gives Right.
    if (std::abs(m_total.x) >= std::abs(m_total.y)) {
        return m_total.x > 0.0f ? SwipeDirection::Right : SwipeDirection::Left;
    }
    return m_total.y > 0.0f ? SwipeDirection::Up : SwipeDirection::Down;
}

void SwipeGestureRecognizer::OnTouches(const TouchSummary& summary) {
    // Cleared each frame, so the flag speaks only of a stretch measured in this one.
    m_tooSlow = false;
    switch (State()) {
        case GestureState::Possible:
            WhilePossible(summary);
            break;
        case GestureState::Began:
        case GestureState::Executing:
            WhileRecognised(summary);
            break;
        case GestureState::Ended:
            WhileEnded(summary);
            break;
        case GestureState::Failed:
        case GestureState::Cancelled:
            break;
    }
}

void SwipeGestureRecognizer::OnReset() {
    m_total = glm::vec2(0.0f);
    m_stretchStart = glm::vec2(0.0f);
    m_stretchTime = 0.0;
    m_started = false;
    m_stretchesOver = false;
}

void SwipeGestureRecognizer::WhilePossible(const TouchSummary& summary) {
    if (summary.cancelled > 0) {
        Fire(GestureState::Cancelled);
        return;
    }
    // The peak counts a finger that lifts in the frame another lands: with a maximum of 1, one
    // before plus one joined is 2 and fails.
    if (summary.PeakCount() > MaximumTouchCount()) {
        Fire(GestureState::Failed);
        return;
    }
    if (summary.PeakCount() < MinimumTouchCount()) {
        // Still waiting for the other fingers; one that lifts meanwhile ends the attempt.
        if (summary.lifted > 0) Fire(GestureState::Failed);
        return;
    }
    // The mark is set before this frame's movement is added, so the first frame's travel counts
    // towards the stretch.
    if (!m_started) {
        m_started = true;
        StartStretch(summary.time);
    }
    m_total += summary.movement;

    switch (MeasureStretch(summary.time)) {
        case Stretch::Recognised:
            Fire(GestureState::Began);
            if (EndMode() != SwipeEndMode::EndOnRelease || summary.countNow < MinimumTouchCount()) {
                Fire(GestureState::Ended);
                StartStretch(summary.time);
            }
            return;
        case Stretch::Rejected:
            Fire(GestureState::Failed);
            return;
        case Stretch::TooShort:
            // Checked after measuring, so a stroke completed in the very frame of the lift is
            // still recognised.
            if (summary.countNow < MinimumTouchCount()) Fire(GestureState::Failed);
            return;
    }
}

void SwipeGestureRecognizer::WhileRecognised(const TouchSummary& summary) {
    m_total += summary.movement;
    if (summary.cancelled > 0) {
        Fire(GestureState::Cancelled);
        return;
    }
    if (summary.PeakCount() > MaximumTouchCount()) {
        Fire(GestureState::Failed);
        return;
    }
    // The mode is read again here because a handler may have changed it since Began.
    if (EndMode() != SwipeEndMode::EndOnRelease || summary.countNow < MinimumTouchCount()) {
        Fire(GestureState::Ended);
        StartStretch(summary.time);
        return;
    }
    if (summary.movement != glm::vec2(0.0f)) Fire(GestureState::Executing);
}

void SwipeGestureRecognizer::WhileEnded(const TouchSummary& summary) {
    m_total += summary.movement;
    if (EndMode() != SwipeEndMode::EndContinuously || m_stretchesOver) return;
    if (summary.cancelled > 0 || summary.PeakCount() > MaximumTouchCount()) {
        m_stretchesOver = true;
        return;
    }
    switch (MeasureStretch(summary.time)) {
        case Stretch::Recognised:
            Fire(GestureState::Ended);
            StartStretch(summary.time);
            break;
        case Stretch::Rejected:
            // A rejected stretch does not end the series; measuring starts afresh from the current
            // position.
            StartStretch(summary.time);
            break;
        case Stretch::TooShort:
            break;
    }
    if (summary.countNow < MinimumTouchCount()) m_stretchesOver = true;
}

SwipeGestureRecognizer::Stretch SwipeGestureRecognizer::MeasureStretch(double time) {
    glm::vec2 stroke = m_total - m_stretchStart;
    float length = glm::length(stroke);
    if (length <= 0.0f || length < MinimumDistance()) {
        // While the fingers rest near the mark the clock keeps restarting, so a hold does not slow
        // the swipe: 300 pixels in 0.1 s after a 2 s hold measures 3000 per second, not about 143.
        if (length < c_restRadius) m_stretchTime = time;
        return Stretch::TooShort;
    }
    double elapsed = time - m_stretchTime;
    // No elapsed time counts as fast enough, which also avoids dividing by zero when a stroke fits
    // in one frame.
    bool fastEnough = elapsed <= 0.0 || length / elapsed >= MinimumSpeed();
    float major = std::max(std::abs(stroke.x), std::abs(stroke.y));
    float minor = std::min(std::abs(stroke.x), std::abs(stroke.y));
    // With a threshold of 0.5, (30, 20) passes since 30 >= 1.5 * 20, while (30, 21) fails against
    // 31.5.
    bool leansEnough = major >= (1.0f + DirectionThreshold()) * minor;
    m_tooSlow = !fastEnough;
    return fastEnough && leansEnough ? Stretch::Recognised : Stretch::Rejected;
}

// Moves the mark, not the total, so EndDirection still sees the whole gesture.
void SwipeGestureRecognizer::StartStretch(double time) {
    m_stretchStart = m_total;
    m_stretchTime = time;
}

}  // namespace vx
