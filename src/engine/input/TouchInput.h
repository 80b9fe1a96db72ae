#pragma once
// The set of touches of the current frame, fed by the platform and read by the UI and the
// gesture kit.
//
// One frame, in this order:
//   1. `NextFrame(now)`: touches that ended or were cancelled last frame are dropped, the others
//      become Stationary, and the clock moves to `now`.
//   2. The platform reports what happened since: `BeginTouch`, `MoveTouch`, `EndTouch`,
//      `CancelTouch` (several per touch are fine; the latest position wins).
//   3. The UI hit-tests touches that are new this frame and `Claim`s those that went down on a
//      button, so that a press on a button never becomes a swipe.
//   4. `GestureKit::Update(input)` runs the recognizers.
// The mouse is one touch (any id the platform picks) that goes down with the button.
//
// Reports that make no sense (an unknown id, a second "down" for a finger that is down, a move
// after the lift, a position or time that is not a finite number) change nothing and answer
// false, so the caller can log them; nothing here throws or logs by itself.
// Main thread only.

#include <vector>

#include "engine/input/Touch.h"

namespace vx {

class TouchInput {
public:
    /// Starts a new frame at real time `now` (seconds). Drops last frame's ended and cancelled
    /// touches, makes the rest Stationary with `previousPosition` = `position`. A `now` earlier
    /// than the latest time seen, or not finite, leaves the clock where it is.
    void NextFrame(double now);

    /// A finger went down at `position` (reference pixels) at real time `time` (seconds).
    /// False if a touch with this id is still listed this frame or the values are not finite.
    bool BeginTouch(TouchId id, glm::vec2 position, double time);
    /// The finger moved to `position`. False for an unknown id, a touch that already ended or was
    /// cancelled, or values that are not finite.
    bool MoveTouch(TouchId id, glm::vec2 position, double time);
    /// The finger lifted at `position`. Same refusals as `MoveTouch`.
    bool EndTouch(TouchId id, glm::vec2 position, double time);
    /// The platform took the touch away; it does not count as a lift. False for an unknown id or
    /// a touch that already ended.
    bool CancelTouch(TouchId id);
    /// Cancels every touch that is down (the app went to the background, the window lost focus).
    void CancelAll();

    /// Marks the touch as the UI's: gesture recognizers ignore it from now on. False for an
    /// unknown id.
    bool Claim(TouchId id);

    /// This frame's touches in the order they went down, including those that ended this frame.
    const std::vector<Touch>& Touches() const { return m_touches; }
    /// The touch with this id listed this frame, or null.
    const Touch* Find(TouchId id) const;
    /// Real time, seconds: the latest of the frame time and every event time seen.
    double Time() const { return m_time; }
    /// Counts `NextFrame` calls; lets a reader tell whether it already saw this frame.
    std::uint64_t Frame() const { return m_frame; }
    /// Counts the touches that ever went down; a reader that looks once a frame tells from it
    /// whether a finger went down since (touches are read at several moments of a frame, so one
    /// may have come and gone before the reader looks).
    std::uint64_t BegunCount() const { return m_begun; }

    /// The touch set of the running app (its input module's), or null in a run without one;
    /// for readers that only watch the fingers (UI-claimed touches included).
    static const TouchInput* Current() { return s_current; }
    /// Makes `input` (or none) the current set; its owner clears it before it goes.
    static void SetCurrent(const TouchInput* input) { s_current = input; }

private:
    Touch* FindDown(TouchId id);
    void AdvanceClock(double time);

    std::vector<Touch> m_touches;
    double m_time = 0.0;
    std::uint64_t m_frame = 0;
    std::uint64_t m_begun = 0;
    static inline const TouchInput* s_current = nullptr;
};

}  // namespace vx
