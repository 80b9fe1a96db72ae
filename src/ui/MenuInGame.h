#pragma once
// The menu during play: restart and skip buttons over the running level.
//
// The skip button is hidden on a first attempt at a level and appears once skipping is offered:
// at once on a level entered by a restart, otherwise at the canvas's once-a-second tick after
// more than 30 jumps or more than 60 whole seconds of play (never on the last scene of the list).
// Once shown it stays. A badge on it tells whether skipping costs a rewarded video ("is_use_ads")
// or is free. The in-air and grounded pictures are kept hidden: the figure's grounding is not
// shown to the player. A swipe made while the figure is in the air brings up `m_airCue` for a
// moment (a little wobble, then it goes), so the player sees the swipe was heard but had to wait;
// a stroke too slow to be a swipe brings up `m_slowCue` ("SWIPE FASTER!") the same way. A cue
// stands clear of the buttons, the figure and the finish gate (moving when one comes under it); a
// message that is up steps aside while it shows. Either cue
// shows only where the figure answers such strokes (PlayerController's switches) and the scene
// gives the cue object.

#include "engine/MathUtil.h"
#include "engine/Ref.h"
#include "ui/CanvasFunctions.h"

namespace vx {

class GameObject;

class MenuInGame final : public CanvasFunctions {
public:
    void Start() override;
    void OnMenuShow() override {}

    /// The once-a-second tick: shows the skip button when the skip rule holds.
    void UpdateGroundState(bool isGrounded);
    void OnEnable() override;
    /// A cue that is up keeps clear of what moves under it.
    void Update() override;
    void OnDisable() override;
    /// Shows the in-air cue for a moment.
    void ShowAirCue();
    /// Shows the too-slow cue for a moment.
    void ShowSlowCue();

    Ref<GameObject> m_imgInAir;
    Ref<GameObject> m_imgGrounded;
    Ref<GameObject> m_btnSkip;
    Ref<GameObject> m_btnSkipAdsImg;
    Ref<GameObject> m_btnSkipNoAdsImg;
    Ref<GameObject> m_airCue;
    Ref<GameObject> m_slowCue;
    static constexpr float c_airCueSeconds = 0.7f;
    /// How far a cue moves per try when its place is taken, canvas units.
    static constexpr float c_cueStep = 60.0f;

private:
    Vec2 m_airCueHome{0.0f}, m_slowCueHome{0.0f};
    bool m_hasAirCueHome = false, m_hasSlowCueHome = false;
};

}  // namespace vx
