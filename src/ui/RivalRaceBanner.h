#pragma once
// What the player sees of the race against the rival (RivalRace), on a level that has one.
//
// The rival reaching the finish first brings up a short message ("THE RIVAL GOT THERE FIRST!"),
// once; the level goes on. When the level is completed, the ribbon across the top of the
// level-complete card says how the race went: "YOU BEAT THE RIVAL!" with the bonus it earned, and
// the "rival_beaten" sound as the card arrives; or "THE RIVAL WAS FASTER". Levels without a rival
// never show the ribbon.
//
// The bonus joins the card's reward ("+15 RIVAL" among its bonuses, paid by CLAIM and doubled by
// the video) where the card pays its rewards (CompleteRewards); on a card that pays the level's
// coins alone it is banked at once, in a commit of its own.
//
// The component sits on an object of the canvas that stays active; the ribbon (`m_ribbon`, hidden
// in the scene) is a child of the card, so it slides in with it. Main thread only.

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"

namespace vx {

class GameObject;
class Image;
class Text;

class RivalRaceBanner final : public Component {
public:
    Ref<GameObject> m_ribbon;
    Ref<Text> m_ribbonText;
    /// The ribbon's face, gold for a won race and plain for a lost one.
    Ref<Image> m_ribbonFace;
    Color m_wonColor{1.0f, 0.78f, 0.16f, 1.0f};
    Color m_lostColor{0.36f, 0.4f, 0.55f, 1.0f};
    /// The coin and amount of the bonus on the ribbon, shown only when it was banked.
    Ref<GameObject> m_bonus;
    Ref<Text> m_bonusAmount;
    /// Seconds from the completion to the card being in place, when the sound plays.
    float m_soundDelay = 1.35f;

    void Update() override;

    static constexpr const char* c_youBeatTheRival = "YOU BEAT THE RIVAL!";
    static constexpr const char* c_rivalWasFaster = "THE RIVAL WAS FASTER";
    static constexpr const char* c_rivalGotThereFirst = "THE RIVAL GOT THERE FIRST!";
    static constexpr const char* c_beatenSound = "rival_beaten";
    /// The bonus's name among the card's rewards.
    static constexpr const char* c_bonusLabel = "RIVAL";

    /// The bonus the race has paid or added to the card's reward (0 before, or when lost).
    int PaidBonus() const { return m_paid; }

private:
    void ShowRibbon(bool playerWon);
    /// Pays the won bonus once; false while the card's reward is not yet worked out.
    bool PayBonus(int bonus);
    bool m_toldRivalFirst = false;
    bool m_ribbonShown = false;
    bool m_bonusDone = false;
    int m_paid = 0;
};

}  // namespace vx
