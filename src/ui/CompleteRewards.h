#pragma once
// The rewards of the level-complete card beside the coins picked up: the run's stars, shown one
// by one with a chime as the card comes in, a line with the jumps against the level's par, and
// the bonuses (every completed level, every new star, and any the run adds, such as a rival
// beaten). With this component on the card, both of the card's buttons pay the whole reward (the
// video twice of it) and keep the run's stars and jumps where they beat the best, in one commit
// (core/Rewards.h). Without it, the card pays the coins alone.
//
// The card's labels of the single and the double reward then show the whole reward. Main thread
// only.

#include <string>
#include <vector>

#include "core/Rewards.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace vx {

class GameObject;
class Text;

class CompleteRewards final : public Component {
public:
    static inline Ref<CompleteRewards> Instance;

    void Awake() override { Instance = this; }

    /// The card opened on a run with `coins` picked up: works out the claim, writes the labels
    /// of the single and double reward, and starts the stars `firstStarDelay` seconds from now.
    void Begin(int coins, const Ref<Text>& single, const Ref<Text>& twice, float firstStarDelay);
    /// Adds `coins` to the run's reward (a rival beaten, say); `label` names it on the card.
    void AddBonus(int coins, const std::string& label);
    /// Banks `multiplier` × the reward (in the StoreCommit of the caller, if any); false when it
    /// could not be saved.
    bool Bank(int multiplier);

    const Rewards::LevelClaim& claim() const { return m_claim; }
    /// Stars shown so far (they come in one by one).
    int StarsShown() const { return m_starsShown; }

    /// The three stars, left to right; each shows its child "Fill" once earned.
    std::vector<Ref<GameObject>> m_stars;
    /// "6 JUMPS · PAR 4", or "NEW BEST!" once the stars are in.
    Ref<Text> m_txtRun;
    /// The reward's parts: "+3 COINS · +10 LEVEL · +15 STARS".
    Ref<Text> m_txtBonus;
    /// The sound of a star coming in; each star sounds a little higher than the one before.
    std::string m_starSound = "star";
    /// Seconds between two stars.
    float m_starInterval = 0.4f;

private:
    Routine ShowStars(float delay);
    void WriteLabels();

    Rewards::LevelClaim m_claim;
    std::vector<std::string> m_extraLabels;
    Ref<Text> m_single;
    Ref<Text> m_twice;
    int m_starsShown = 0;
};

}  // namespace vx
