#pragma once
// One finger on the screen, as the gesture recognizers and the UI see it in one frame.
//
// The platform turns whatever it has (the mouse, SDL finger events, a headless script) into
// touches through `TouchInput`. Positions are in reference-resolution pixels of the 1080 x 1920
// portrait screen, origin bottom-left, +x right, +y up, whatever the window's real size is;
// a position may lie outside that rectangle while a mouse drag leaves the window.
// Times are seconds of real time (unscaled: a paused or slowed game still reads swipes at the
// speed the finger really moved).

#include <cstdint>

#include <glm/vec2.hpp>

namespace vx {

/// The platform's id of a finger; unique among the touches that are down at the same time.
using TouchId = std::int64_t;

/// Where a touch is in its life during the current frame.
enum class TouchPhase {
    Began,       ///< went down this frame (it may also have moved since)
    Moved,       ///< moved this frame
    Stationary,  ///< down, did not move this frame
    Ended,       ///< lifted this frame; gone next frame
    Cancelled,   ///< taken away by the platform this frame (focus loss, system gesture); gone next frame
};

struct Touch {
    TouchId id = 0;
    TouchPhase phase = TouchPhase::Began;
    /// Where the finger is now (for an ended touch: where it lifted), reference pixels.
    glm::vec2 position{0.0f};
    /// Where the finger was at the end of the previous frame; the start position in its first frame.
    glm::vec2 previousPosition{0.0f};
    /// Where the finger went down, reference pixels.
    glm::vec2 startPosition{0.0f};
    /// Real time, seconds, at which the finger went down.
    double startTime = 0.0;
    /// Real time, seconds, of the latest event of this touch.
    double time = 0.0;
    /// True during the frame in which the touch went down, even if it already ended in that frame.
    bool isNew = true;
    /// Set by the UI when the touch went down on a widget that takes it (a button): the touch is
    /// the widget's, and gesture recognizers ignore it for the rest of its life.
    bool claimedByUi = false;

    bool IsDown() const { return phase != TouchPhase::Ended && phase != TouchPhase::Cancelled; }
};

}  // namespace vx
