#pragma once
// The race against the rival, on a level that has one: whoever of the two figures reaches the
// finish first wins it. The component sits on the rival's figure, beside its controller; without
// it the rival is only there to look at and its arrival at the finish changes nothing.
//
// The rival reaching the finish's trigger while the level is played, before the player's figure
// has finished, wins the race for it: the race says so once (`RivalFirst`), and the level goes on
// as before; the rival still takes no coin and cannot complete the level. The player's figure
// completing the level while the race is still open wins it for the player: `m_bonusCoins` are
// banked at once, in one commit of their own (a failed save is told to the player), and the
// level-complete card says "YOU BEAT THE RIVAL!".
//
// Trace: the outcome is one log line, "Rival race: the player won (+N coins)" or "Rival race: the
// rival reached the finish first". Scene field: "m_bonusCoins" (the shipped rival takes
// `c_defaultBonusCoins`). Main thread only.

#include "engine/Component.h"
#include "engine/Ref.h"

namespace vx {

class RivalRace final : public Component {
public:
    enum class Outcome { Open, PlayerFirst, RivalFirst };

    /// The race of the current scene; absent in a level without one.
    static inline Ref<RivalRace> Instance;

    static constexpr int c_defaultBonusCoins = 15;
    /// Coins that beating the rival pays.
    int m_bonusCoins = c_defaultBonusCoins;

    void Awake() override;
    void Update() override;

    /// A body part of the rival entered the finish's trigger.
    void OnRivalAtFinish();
    /// Settles the race once the level is completed; called every frame, and by whoever reads the
    /// outcome, so that it is settled in the frame of the completion.
    Outcome Settle();
    Outcome outcome() const { return m_outcome; }
    /// The bonus that was banked (0 until the player has won; 0 too when its save failed).
    int BankedBonus() const { return m_banked; }

private:
    Outcome m_outcome = Outcome::Open;
    int m_banked = 0;
};

}  // namespace vx
