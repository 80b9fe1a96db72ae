/*
 * Buys a skin, or puts on one already owned, writing the balance, the shop mask and the worn skin
 * inside one StoreCommit. The caller's ownership list is left alone; onSaved is handed an updated
 * copy through Then.
 */
#include "core/SkinPurchase.h"

#include "core/SaveData.h"
#include "core/StoreCommit.h"
#include "engine/Log.h"

namespace vx {

// Position is the skin number: owning skins 0 and 2 of three gives "101".
std::string ShopMaskText(const std::vector<bool>& owned) {
    std::string text;
    text.reserve(owned.size());
    for (bool o : owned)
        text += o ? '1' : '0';
    return text;
}

SkinPurchase BuyOrPutOnSkin(int skin, int price, bool isOwned, const std::vector<bool>& owned,
                            const std::function<void(const std::vector<bool>& owned)>& onSaved) {
    const bool inRange = skin >= 0 && static_cast<size_t>(skin) < owned.size();
    SkinPurchase result;
    StoreCommit purchase;
    if (!isOwned) {
        const int coins = SaveData::Coins();
        // With 80 coins and a price of 100, missing is 20; a balance equal to the price is enough.
        if (coins < price) {
            result.outcome = SkinPurchaseOutcome::TooPoor;
            result.missing = price - coins;
            purchase.Commit();  // nothing was written
            return result;
        }
        SaveData::SetCoins(coins - price);
        Debug::Log("BUY #" + std::to_string(skin));
    }
    std::vector<bool> after = owned;
    if (inRange) {
        after[static_cast<size_t>(skin)] = true;
        SaveData::SetShopMask(ShopMaskText(after));
    } else if (!owned.empty()) {
        Debug::LogWarning("MenuShop: no slot " + std::to_string(skin) + " to open");
        SaveData::SetShopMask(ShopMaskText(after));
    }
    SaveData::SetSkin(skin);
    if (onSaved) purchase.Then([onSaved, after] { onSaved(after); });
    // The outcome is set only after a successful commit, so a failure returns the default.
    if (!purchase.Commit()) return result;  // NotSaved
    result.outcome = isOwned ? SkinPurchaseOutcome::PutOn : SkinPurchaseOutcome::Bought;
    return result;
}

}  // namespace vx
