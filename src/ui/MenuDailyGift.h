#pragma once
// The daily gift on the main menu. On the first start of each day (the trusted clock's day
// numbers) the panel offers the day's gift, with the streak so far as a row of seven days; a tap
// on its button claims it in one commit (core/Rewards.h), plays the gift's sound and tucks the
// panel away. It stays offered, on every main menu of the day, until it is claimed; a claim whose
// save fails leaves it offered and says so.
//
// The panel never covers the menu's buttons: it sits between the menu's line and PLAY, and the
// play button works while it is up.

#include <string>
#include <vector>

#include "core/Rewards.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace vx {

class GameObject;
class Text;

class MenuDailyGift final : public Component {
public:
    static inline Ref<MenuDailyGift> Instance;

    void Awake() override { Instance = this; }
    /// Reads today's gift and shows or hides the panel.
    void Start() override { Refresh(); }
    void Refresh();
    /// The panel's button: claims today's gift.
    void OnClickClaimGift();

    /// The panel (shown only while a gift is offered).
    Ref<GameObject> m_panel;
    /// "DAY 3" and the gift's coins ("+25").
    Ref<Text> m_txtDay;
    Ref<Text> m_txtCoins;
    /// One marker per day of the week's streak; each shows its child "On" for the days reached.
    std::vector<Ref<GameObject>> m_days;
    std::string m_sound = "gift";

    static constexpr const char* c_notSaved = "THE GIFT COULD NOT BE SAVED, TRY AGAIN";

private:
    DailyGift::Offer m_offer;
};

}  // namespace vx
