#pragma once
// The race against the rival, on a level that has one: whoever of the two figures reaches the
// finish first wins it. The component sits on the rival's figure, beside its controller; without
// it the rival is only there to look at and its arrival at the finish changes nothing.
//
// The rival reaching the finish's trigger while the level is played, before the player's figure
// has finished, wins the race for it (`RivalFirst`), and the level goes on as before; the rival
// still takes no coin and cannot complete the level. The player's figure completing the level
// while the race is still open wins it for the player, which earns `m_bonusCoins`: the
// level-complete card pays them with the level's reward and says "YOU BEAT THE RIVAL!"
// (ui/RivalRaceBanner.h).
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
    /// The coins the race earned the player: the bonus once the player has won, else 0.
    int Bonus() const;

private:
    Outcome m_outcome = Outcome::Open;
    /// The rival has been at the finish (said once).
    bool m_rivalArrived = false;
};

}  // namespace vx
