#pragma once
// A gesture recognizer watches the touches of each frame and moves through states as a gesture
// (a swipe, for one) takes shape, telling its owner through one state-change handler.
//
// States: a recognizer waits in Possible. A gesture that is recognised goes to Began, may go on
// through Executing, and finishes in Ended; one that cannot happen any more goes to Failed; one
// whose touch the platform took away goes to Cancelled. After Ended, Failed or Cancelled it waits
// until every finger it follows has lifted and then goes back to Possible by itself, without a
// call of the handler, ready for the next gesture.
//
// Which touches: a recognizer follows the touches that go down while it is registered and that
// the UI has not claimed. A touch that was already down when it was registered is not its, and a
// touch claimed later is dropped as if it had been cancelled.
//
// The handler is called synchronously inside `GestureKit::Update`, on the main thread, once per
// state change (a swipe that ends repeatedly calls it once per end). It may read the recognizer,
// change its settings, reset or unregister it; after a reset the rest of that frame is dropped.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/Touch.h"

namespace vx {

class TouchInput;

enum class GestureState {
    Possible,   ///< waiting for a gesture, or watching touches that may become one
    Began,      ///< the gesture has just been recognised
    Executing,  ///< a recognised gesture goes on
    Ended,      ///< the gesture counts as done
    Failed,     ///< the touches cannot make this gesture any more
    Cancelled,  ///< the platform or the UI took a touch of the gesture away
};

/// The state's name as written in the debug log ("Possible", "Began", ...).
std::string_view ToString(GestureState state);

class GestureRecognizer {
public:
    using StateHandler = std::function<void(GestureRecognizer&)>;

    virtual ~GestureRecognizer() = default;

    GestureState State() const { return m_state; }

    /// Called on every state change except the quiet return to Possible. Default: none.
    void SetStateHandler(StateHandler handler) { m_handler = std::move(handler); }

    /// Fewest fingers the gesture needs, default 1; values below 1 count as 1.
    void SetMinimumTouchCount(int count) { m_minimumTouchCount = count; }
    int MinimumTouchCount() const;
    /// Most fingers the gesture allows, default 1; a value below the minimum counts as the
    /// minimum (so the two may be set in either order).
    void SetMaximumTouchCount(int count) { m_maximumTouchCount = count; }
    int MaximumTouchCount() const;

    /// Fingers of this recognizer that are down now.
    int TouchCount() const { return static_cast<int>(m_touches.size()); }

    /// Reads this frame's touches and advances the state. Called by the gesture kit once per
    /// frame; a second call in the same frame does nothing.
    void Update(const TouchInput& input);

    /// Drops the gesture under way without calling the handler: back to Possible, following no
    /// touch (fingers that are down stay ignored until they lift).
    void Reset();

protected:
    /// What this recognizer's touches did in one frame.
    struct TouchSummary {
        int countBefore = 0;  ///< fingers down before this frame
        int countNow = 0;     ///< fingers still down after it
        int joined = 0;       ///< fingers that went down this frame (some may already have lifted)
        int lifted = 0;       ///< fingers that lifted this frame
        int cancelled = 0;    ///< fingers taken away by the platform or claimed by the UI
        /// How far the fingers moved this frame as a group, reference pixels: the mean of each
        /// finger's movement (a new finger from where it went down, a lifting one to where it lifted).
        glm::vec2 movement{0.0f};
        /// Real time of the frame, seconds.
        double time = 0.0;

        /// Most fingers that were down together at some moment of the frame (an upper bound).
        int PeakCount() const { return countBefore + joined; }
    };

    /// Advances the gesture from one frame's summary; called only while the recognizer follows
    /// a touch or one went down this frame.
    virtual void OnTouches(const TouchSummary& summary) = 0;
    /// Clears the gesture's own data when it goes back to Possible.
    virtual void OnReset() {}

    /// Sets the state and calls the handler; does nothing once a handler has reset the
    /// recognizer during this update.
    void Fire(GestureState state);

private:
    struct FollowedTouch {
        TouchId id;
        glm::vec2 position;
    };

    TouchSummary Follow(const TouchInput& input);
    void ReturnToPossible();

    GestureState m_state = GestureState::Possible;
    StateHandler m_handler;
    int m_minimumTouchCount = 1;
    int m_maximumTouchCount = 1;
    std::vector<FollowedTouch> m_touches;
    std::uint64_t m_lastFrame = 0;
    bool m_seenFrame = false;
    bool m_updating = false;
    bool m_resetWhileUpdating = false;
};

}  // namespace vx
