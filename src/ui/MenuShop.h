#pragma once
// The skin shop: a menu of the level scene with one slot per skin. Coins buy skins; a skin the
// player owns can be put on at any time for free; the worn skin is marked and its picture turns.
// A button plays a rewarded video for free coins.
//
// Saved keys: "ShopMask" (owned skins, one character per slot in slot order, "1" for owned; any
// other character, and any slot past the end of the text, is not owned; the shop always writes one
// "1" or "0" per slot), "Skin" (the worn skin) and "coins" (the balance). Remote keys:
// "price_skin_start" and "price_skin_step" (the price of slot n is start + step × (n − 1)) and
// "ads_free_coins" (coins one watched video gives).
//
// Prices are fixed into the slots when the shop is made, so new remote prices reach the labels
// with the next scene. Ownership and the worn skin are read from the store at every showing.
// Slot n shows skin n; the scene's skin catalogue (AssetContainer::buttonSkins) and the player's
// skins must have at least as many entries as the shop has slots. Main thread only.

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "ui/CanvasFunctions.h"
#include "ui/Item.h"

namespace vx {

class GameObject;
class RectTransform;
class Text;

class MenuShop : public CanvasFunctions {
public:
    /// The slots, in skin order.
    std::vector<Item> m_bntItems;
    /// Owned flag per slot, rebuilt from "ShopMask".
    std::vector<bool> m_shopMask;
    /// Shows the coin balance.
    Ref<Text> m_txtCoinsAmount;
    /// The free-coins button.
    Ref<GameObject> m_bthFreeCoins;
    /// Shows how many coins one video gives.
    Ref<Text> m_txtFreeCoins;
    /// How far the balance is from the cheapest skin not owned yet: "34 / 120" on a bar that
    /// fills, under the skin's name. Each is optional.
    Ref<Text> m_txtNextSkin;
    Ref<Text> m_txtNextSkinName;
    Ref<RectTransform> m_nextSkinFill;

    /// Fills every slot with its number, price, name and pictures.
    void Awake() override;
    /// Reads the mask, refreshes the slots and plays the ripple.
    void Start() override;
    /// Sends the shop-open event.
    void OnEnable() override;
    /// Sends the shop-closed event.
    void OnDisable() override;
    /// Each showing: reads the mask, refreshes the slots and plays the ripple.
    void OnMenuShow() override;

    /// Rebuilds `m_shopMask` (one flag per slot) from the saved text.
    void GetShopMask();
    /// Marks `skinToOpen` owned and stores the whole mask, one "1" or "0" per slot; the flag in
    /// memory changes only once the mask is saved (inside a purchase: once the purchase is).
    void SetShopMask(int skinToOpen);
    /// The owned flags, one per slot.
    std::vector<bool> OwnedFlags() const;
    /// Takes owned flags that have been saved (a purchase calls it once its commit went through).
    void SetOwnedFlags(std::vector<bool> owned);
    /// Refreshes every slot from the mask, the worn skin and the balance, and both labels.
    void UpdateData();
    /// Price of slot `index` from the remote prices.
    static int GetPrice(int index);
    /// The cheapest slot not owned (the lower one of two at one price), or -1 when every skin is
    /// owned.
    int NextSkin() const;

    /// Plays a rewarded video; a video watched to the end adds the remote reward to the balance.
    void OnClickFreeCoins();
    /// Opening and closing are set up in the scene through the menu's Show.
    void OnClickCloseMenu() {}
    void onClickDiamondsBuy() {}
    /// A store purchase went through: refresh a tenth of a second later.
    void onPurchaseSuccess(const std::string& product);

    /// Writes how far the balance is from the next skin.
    void UpdateNextSkin();

    /// Each slot pops in turn: a pause of 0.1 s × its number, then a scale to 1.2 and back.
    void PlayRipple();

    /// The mask text as stored for `mask`: one "1" or "0" per slot.
    static std::string MaskText(const std::vector<bool>& mask);
    /// `count` owned flags read from a stored mask text.
    static std::vector<bool> ParseMask(const std::string& text, size_t count);
};

}  // namespace vx
