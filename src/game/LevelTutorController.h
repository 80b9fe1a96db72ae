#pragma once
// The optional tutorial hint of a level: hidden when created, shown when play begins, and left
// visible for the rest of the level.
//
// Three switches, off by default and on in the shipped hints: `m_waitForIntro` holds the hint back
// while the camera's level intro is still on its way back to the figure, so that it never sits
// over the finish; `m_fadeAtFinish` fades it out over `m_fadeSeconds` (real time) once the level
// is completed and switches it off, so that it does not sit over the celebration and the
// level-complete card; `m_fadeAfterJumps` (a count, 0 for never) fades it the same way once the
// figure has made that many jumps: the hint says its line once, while the player meets what it
// teaches, and then leaves the course to the player.

#include "engine/Component.h"
#include "engine/Ref.h"

namespace vx {

class CanvasGroup;

class LevelTutorController : public Component {
public:
    /// The hint of the current scene; absent in a level without one.
    static inline Ref<LevelTutorController> Instance;

    void Awake() override;
    void Update() override;
    /// Shows or hides the hint object.
    void EnableTutor(bool isEnable);

    Ref<GameObject> m_text;
    float m_fadeSeconds = 0.3f;
    /// The hint waits for the camera's intro to end before it shows.
    bool m_waitForIntro = false;
    /// The hint fades away at the finish.
    bool m_fadeAtFinish = false;
    /// The hint fades away once the level has counted this many jumps (0: never).
    int m_fadeAfterJumps = 0;

private:
    /// Shows or hides the hint object, saying so in the log ("Hint: shown", "Hint: hidden").
    void Show(bool visible);
    /// The hint's own fade at completion (a group of its own, so that a hint fading itself is
    /// left alone).
    Ref<CanvasGroup> m_fadeGroup;
    float m_fade = 1.0f;
    /// Play has begun; the hint shows when the camera's intro is over.
    bool m_pending = false;
};

}  // namespace vx
