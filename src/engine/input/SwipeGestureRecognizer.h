#pragma once
// The swipe: one quick stroke of the finger (or of several fingers together) across the screen.
// It is what launches the player's figure.
//
// Recognition: from the moment enough fingers are down, the recognizer adds up how far they move
// as a group. Once that stroke reaches `MinimumDistance`, it is a swipe if it was fast enough
// (its length over the time since the fingers started to move is at least `MinimumSpeed`) and
// leans far enough toward one axis (`DirectionThreshold`); otherwise it fails. The clock starts
// when the fingers leave a small circle around where they rested (`c_restRadius`), so a finger
// that is held still for a while and then flicked still swipes. Lifting before the stroke is
// long enough, more fingers than `MaximumTouchCount`, or lifting below `MinimumTouchCount`
// before the swipe is recognised fail it.
//
// When it counts as ended (`SwipeEndMode`):
//   EndImmediately   Began then Ended as soon as it is recognised; later movement is ignored.
//   EndContinuously  Began then Ended as soon as it is recognised, and Ended again each time the
//                    fingers go on for a further stretch that would itself be recognised; a stretch
//                    that is too slow is dropped and the next one is measured from there.
//   EndOnRelease     Began when recognised, Executing on each frame the fingers move, Ended when a
//                    finger lifts (leaving fewer than the minimum down).
//
// `DistanceX()` and `DistanceY()` are the whole stroke, from where the fingers were when the
// gesture started to now, in reference pixels (+x right, +y up): read them in the handler.
// Defaults suit a phone held upright (1080 px wide reference screen): a 60 px stroke (about 5.5%
// of the width, a short flick) at 300 px/s or more. Main thread only.

#include "engine/input/GestureRecognizer.h"

namespace vx {

/// When a recognised swipe counts as ended. The values are those stored in scene files.
enum class SwipeEndMode {
    EndImmediately = 0,
    EndContinuously = 1,
    EndOnRelease = 2,
};

/// The way a swipe went by its dominant axis; None for no movement at all.
enum class SwipeDirection { None, Left, Right, Up, Down };

/// The direction's name as written in the debug log ("Left", "Right", ...).
std::string_view ToString(SwipeDirection direction);

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    /// Default shortest stroke that is a swipe, reference pixels.
    static constexpr float c_defaultMinimumDistance = 60.0f;
    /// Default slowest stroke that is a swipe, reference pixels per second.
    static constexpr float c_defaultMinimumSpeed = 300.0f;
    /// Fingers that stay within this distance of where the stroke began (reference pixels) are
    /// resting: the stroke's clock starts when they leave it.
    static constexpr float c_restRadius = 12.0f;

    /// Shortest stroke, reference pixels; default `c_defaultMinimumDistance`. Negative or not
    /// finite counts as 0 (any movement at all is long enough; a stroke of no length never is).
    void SetMinimumDistance(float pixels) { m_minimumDistance = pixels; }
    float MinimumDistance() const;
    float MinimumSpeed() const;
    /// How much a stroke must favour one axis, default 0: with 0 every direction is accepted; with
    /// t > 0 the dominant axis must be at least (1 + t) times as long as the other (t = 1 keeps
    /// strokes within about 26.6 degrees of an axis). Negative or not finite counts as 0.
    void SetDirectionThreshold(float threshold) { m_directionThreshold = threshold; }
    float DirectionThreshold() const;
    /// Default EndImmediately. May change while a swipe is under way; it applies from then on.
    void SetEndMode(SwipeEndMode mode) { m_endMode = mode; }
    SwipeEndMode EndMode() const { return m_endMode; }

    /// Horizontal length of the stroke so far, reference pixels, + right.
    float DistanceX() const { return m_total.x; }
    /// Vertical length of the stroke so far, reference pixels, + up.
    float DistanceY() const { return m_total.y; }
    /// Left or Right if the stroke is at least as wide as it is tall, otherwise Up or Down;
    /// None before any movement.
    SwipeDirection EndDirection() const;
    /// In the handler of a Failed state: the stroke was long enough but slower than
    /// `MinimumSpeed` (a slow drag), rather than too short, crooked or of the wrong fingers.
    bool FailedTooSlow() const { return m_tooSlow && State() == GestureState::Failed; }

protected:
    void OnTouches(const TouchSummary& summary) override;
    void OnReset() override;

private:
    enum class Stretch { TooShort, Recognised, Rejected };

    Stretch MeasureStretch(double time);
    void StartStretch(double time);
    void WhilePossible(const TouchSummary& summary);
    void WhileRecognised(const TouchSummary& summary);
    void WhileEnded(const TouchSummary& summary);

    float m_minimumDistance = c_defaultMinimumDistance;
    float m_minimumSpeed = c_defaultMinimumSpeed;
    float m_directionThreshold = 0.0f;
    SwipeEndMode m_endMode = SwipeEndMode::EndImmediately;

    glm::vec2 m_total{0.0f};
    /// Where the stroke being measured began, as a value of `m_total`.
    glm::vec2 m_stretchStart{0.0f};
    /// Real time, seconds, at which the fingers were last resting in the stretch being measured.
    double m_stretchTime = 0.0;
    bool m_started = false;
    /// EndContinuously: set when a further stretch can no longer be measured (a finger too many).
    bool m_stretchesOver = false;
    /// The stretch measured in this touch update was long enough but too slow.
    bool m_tooSlow = false;
};

}  // namespace vx
