#pragma once
// One slot of the skin shop: shows a skin's pictures, name and price, whether the player owns it
// (locked frame, price and lock shown otherwise) and whether it is worn (selection frame shown,
// picture turning). A tap buys the skin when the balance covers its price, or puts on a skin the
// player already owns, at no charge.
//
// The shop fills the slot twice: once when it is made (`SetButtonSkin`: number, price, pictures,
// name) and at every refresh (`SetData`: the owned and worn flags, then `UpdateButton`).
//
// Lock tints are configured per scene: `m_enanledColor` when the balance covers the price,
// `m_disabledColor` when it does not. The price label shows the number only: the coin picture
// beside it says what it is counted in.
//
// A tap on a skin the balance does not cover shakes the price and says how many coins are
// missing ("need 20 more", in `m_txtNeed`, for `c_needSeconds`) with the soft refusal sound; a
// purchase pops the slot, throws confetti over it, plays the purchase sound and names the skin
// unlocked. Main thread only.

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"

namespace vx {

class GameObject;
class Image;
class MenuShop;
struct Sprite;
class Text;

class BuyItemButton : public Component {
public:
    /// Slot (skin) number.
    int m_itemNum = 0;
    /// Price in coins, set when the shop is made.
    int m_price = 0;
    /// The price label ("120").
    Ref<Text> m_txtPrice;
    /// The skin's display name.
    Ref<Text> m_txtItemName;
    /// The picture root that turns while the skin is worn.
    Ref<GameObject> m_itemRoot;
    /// Frame shown on the worn skin.
    Ref<Image> m_selectedFrame;
    /// The slot's background picture.
    Ref<Image> m_buttonFrame;
    /// Frame shown on skins not owned.
    Ref<Image> m_buttonLockedFrame;
    /// Holder of the price label.
    Ref<GameObject> m_priceObj;
    /// The lock (a picture) shown on skins not owned, tinted by affordability.
    Ref<GameObject> m_lockIcon;
    /// The large and the small picture of the skin.
    Ref<GameObject> m_imgItem;
    Ref<GameObject> m_imgItemMini;
    /// Lock tint when the balance covers the price, and when it does not.
    Color m_enanledColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color m_disabledColor{0.5f, 0.5f, 0.5f, 1.0f};
    /// The skin is owned.
    bool m_isOpened = false;
    /// The skin is worn.
    bool m_isButtonSelected = false;

    // Kept for the scene's layout; the slot's operations do not read them.
    Ref<GameObject> m_item;
    Ref<GameObject> m_itemButton;
    Ref<GameObject> m_buttonBuy;
    Ref<GameObject> m_buttonSelect;
    float m_scale = 60.0f;
    /// The "need N more" label and what holds it (shown for a moment after a tap the balance
    /// does not cover; the label's own object when not set).
    Ref<Text> m_txtNeed;
    Ref<GameObject> m_needObj;
    static constexpr float c_needSeconds = 1.6f;

    /// Number and price; background, large and small pictures (each at its own size); name.
    void SetButtonSkin(int itemNum, int price, const std::string& name, const std::string& charSkin,
                       const std::string& charSkinMini, const std::string& buttonSkin);
    /// Stores the owned and worn flags only; number and price stay as SetButtonSkin left them.
    void SetData(int itemNum, int price, bool isOpened, bool isSelected);
    /// Shows the flags: frames, price, lock and its tint, selection, picture pose.
    void UpdateButton();
    /// The slot's tap: buys (when affordable) or puts on the skin, in one commit (core/SkinPurchase);
    /// a commit that fails changes nothing and says so.
    void OnClickBuyItem();

    /// Turns the worn skin's picture by 1 degree a frame about its own vertical axis.
    void Update() override;

    /// The picture pose of a slot that is not worn: Euler (0, 30, 0) degrees.
    static constexpr float c_restYaw = 30.0f;
    /// Degrees the worn skin's picture turns each frame.
    static constexpr float c_turnPerFrame = 1.0f;

private:
    /// The scene's shop: the menu root's, or else the one this slot sits under.
    MenuShop* FindShop() const;
    void SayNeed(int missing);
    GameObject* NeedHolder() const;
    void Celebrate();

    float m_needLeft = 0;
    bool m_hasPriceRest = false;
    Vec3 m_priceRest{0.0f};
};

}  // namespace vx
