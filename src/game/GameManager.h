#pragma once
// The level state manager: where the current level run stands (waiting for the play button,
// being played, completed), its counters (jumps, coins, play time), the skip rule, and the four
// ways of leaving a level (next level, skip, restart, reset of all progress), each ending in a
// scene load. One per level scene.
//
//   state      m_isWainting  m_isLevelCompleted  entered by           time runs
//   waiting    true          false               scene start          no
//   playing    false         false               Play()               yes
//   completed  true          true                SetLevelCompleted()  no
//
// Levels are scenes: level n is scene n, scene 0 is the boot scene. The level reached is the
// saved key "Level", read every time through SaveData and never cached here. Completing a level
// raises it at once, so after completion GetLevelNum() already names the next level. The level
// after the last one is level 1: completing (or skipping) the last level stores 1, so that a quit
// at any moment never leaves a level saved that the game does not have.
//
// Two values outlive scene loads, and start over in every new run of the game: how often the
// current level was restarted in a row, and whether it was entered by a restart. Restart() sets
// them; completion, skip, next level and reset clear them.
//
// The figures, the camera and the menus read the state every step rather than being told.
// Main thread only.

#include <string>

#include "engine/Component.h"
#include "engine/ProcessStatic.h"
#include "engine/Ref.h"

namespace vx {

struct LevelRun;

class GameManager : public Component {
public:
    /// The manager of the current scene; absent once its scene is unloaded.
    static inline Ref<GameManager> Instance;

    void Awake() override;
    void Start() override;
    void Update() override;

    /// Starts the level run: releases the figures, hides the start pose, shows the hint.
    void Play();
    /// Counts one jump and tells the camera its side (+1 or -1).
    void Jump(int way);
    void AddCoin() { m_coins += 1; }
    /// Completes the level; only the first call does anything.
    void SetLevelCompleted();
    /// Leaves for the saved level (raised before by completion or skip). `isSkiped` has no effect.
    void NextLevel(bool isSkiped);
    void SkipLevel();
    void Restart();
    /// Back to level 1; coins, skins and settings are kept.
    void RESET();
    void ResetLevelParam();
    /// Loads the scene whose number is the saved level.
    void LoadLevel();

    /// More than 30 jumps or more than 60 whole seconds of play, and a level after this one.
    bool IsCanLevelSkip() const;
    bool IsWaiting() const { return m_isWainting; }
    bool IsLevelCompleted() const { return m_isLevelCompleted; }
    bool GetIsGrounded() const { return m_isGrounded; }
    void SetIsGrounded(bool isGrounded) { m_isGrounded = isGrounded; }
    int GetLevelRestarts() const { return *m_levelRestarts; }
    /// The saved level (not the number of the running scene).
    int GetLevelNum() const;
    /// The name of the running scene.
    std::string GetLevelName() const;
    /// The number of scenes in the game's list, the boot scene included.
    int GetLevelAmount() const;
    /// The level that follows `level`: the next one, or level 1 after the last.
    int LevelAfter(int level) const;
    int GetJumps() const { return m_jumps; }
    int GetCoins() const { return m_coins; }
    /// Play time in whole seconds, truncated.
    int GetLevelTime() const;
    /// This run's time and jumps, as the analytics events report them.
    LevelRun GetLevelRun() const;

    bool m_isLevelCompleted = false;
    static inline ProcessStatic<int> m_levelRestarts{0};
    bool m_isWainting = false;
    bool m_isGrounded = false;
    /// Seconds of play in this run of the level.
    float m_levelTime = 0;
    int m_jumps = 0;
    static constexpr int c_timeToSkip = 60;
    static constexpr int c_jumpsToSkip = 30;
    static inline ProcessStatic<bool> m_isLevelRestartded{false};
    int m_coins = 0;
};

}  // namespace vx
