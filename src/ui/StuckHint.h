#pragma once
// A one-line nudge for a figure that has stopped getting anywhere: after about `m_stuckSeconds`
// of play without `m_minGain` metres of headway toward the finish, the message box says
// `c_text` once (it fades by itself and keeps clear of the buttons). It says it once per stuck
// spell: only headway ends the spell, and the next spell may say it again. Nothing is said
// before play, during the camera's intro, or once the level is completed.
//
// Headway is the pelvis's way along the course, toward the finish's side of the start pose
// holder (courses run toward -X; a level whose finish lies at +X is read the other way).
// Scene fields: "m_stuckSeconds" (8 s), "m_minGain" (0.75 m). Main thread only, in the frames.

#include "engine/Component.h"

namespace vx {

class StuckHint final : public Component {
public:
    static constexpr const char* c_text = "STUCK? A SWIPE BACK OR STRAIGHT UP WORKS TOO";

    void Update() override;

    /// Seconds of play without headway before the line is said.
    float m_stuckSeconds = 8.0f;
    /// Headway, metres along the course, that ends a stuck spell.
    float m_minGain = 0.75f;

    /// Times the line was said in this scene.
    int said() const { return m_said; }

private:
    bool m_started = false;
    float m_best = 0;    // the most headway so far, metres
    float m_waited = 0;  // seconds since the last gain
    bool m_saidThisSpell = false;
    float m_way = -1.0f;  // the sign of X toward the finish
    int m_said = 0;
};

}  // namespace vx
