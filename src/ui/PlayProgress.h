#pragma once
// The thin bar at the top of the screen during play: how far along the course the player's
// figure is, from the start (empty) to the finish (full), with the finish's flag at its end and a
// marker that rides on the filled end.
//
// The course runs from the start pose holder's place to the finish trigger (whichever way the
// level is built); the share is the figure's pelvis projected on that line, held to 0..1, and
// the bar eases toward it so that a bounce does not make it jitter. It sits in the in-game menu,
// above the row of the level badge and the buttons, so it is seen only while playing and never
// covers a button. A level without a finish shows an empty bar.

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"

namespace vx {

class RectTransform;

class PlayProgress final : public Component {
public:
    void Start() override;
    void Update() override;

    /// The share of the course behind the figure, 0..1 (what the bar eases toward).
    float Share() const { return m_target; }
    /// The share the bar shows now.
    float Shown() const { return m_shown; }
    /// The share of the way from `start` to `finish` that `at` has come, 0..1.
    static float ShareOfCourse(const Vec3& start, const Vec3& finish, const Vec3& at);

    /// The bar's fill and the marker that rides on its end.
    Ref<RectTransform> m_fill;
    Ref<RectTransform> m_marker;
    /// How quickly the bar follows the figure (share per second per unit of distance).
    float m_ease = 6.0f;

private:
    bool m_hasCourse = false;
    Vec3 m_start{0.0f};
    Vec3 m_finish{0.0f};
    float m_target = 0;
    float m_shown = 0;
};

}  // namespace vx
