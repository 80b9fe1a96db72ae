#pragma once
// The money side of the skin shop: buying a skin, or putting on one the player owns.
//
// One purchase is one commit (StoreCommit): the balance less the price ("coins"), the skin marked
// owned ("ShopMask", one "1" or "0" per slot) and worn ("Skin") all reach the file together, or
// (a failed write, a kill half way) none of them. The caller's changes in memory (the shop's
// owned flags, the figure's skin) are handed over as `onSaved` and run only once the commit has
// gone through, so that a failed write never makes a skin free. Main thread only.

#include <functional>
#include <string>
#include <vector>

namespace vx {

enum class SkinPurchaseOutcome {
    Bought,    ///< paid, owned and worn, all saved
    PutOn,     ///< owned already: worn, at no charge, saved
    TooPoor,   ///< the balance does not cover the price; nothing written
    NotSaved,  ///< the commit failed: nothing changed, in the file or in memory
};

struct SkinPurchase {
    SkinPurchaseOutcome outcome = SkinPurchaseOutcome::NotSaved;
    /// Coins missing, for TooPoor.
    int missing = 0;
};

/// Buys skin `skin` for `price` coins, or puts it on when `isOwned`. `owned` is the shop's owned
/// flags, one per slot (empty without a shop); `onSaved` receives them as they are after the
/// purchase and runs after the commit only.
SkinPurchase BuyOrPutOnSkin(int skin, int price, bool isOwned, const std::vector<bool>& owned,
                            const std::function<void(const std::vector<bool>& owned)>& onSaved);

/// The mask text as stored for `owned`: one "1" or "0" per slot.
std::string ShopMaskText(const std::vector<bool>& owned);

}  // namespace vx
