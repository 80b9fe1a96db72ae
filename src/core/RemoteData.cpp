/*
 * Looks each setting up by its key in the remote configuration, then clamps the coin and price
 * values before handing them out.
 */
#include "core/RemoteData.h"

#include <algorithm>

#include "core/Interaction.h"

namespace vx {

bool RemoteData::IsUseAds() {
    return Interaction::Instance().GetRemoteBool("is_use_ads", true);
}
int RemoteData::AutoAdsTime(int seconds) {
    return Interaction::Instance().GetRemoteInt("auto_ads_time_sec", seconds);
}
int RemoteData::AutoAdsLevelStart(int level) {
    return Interaction::Instance().GetRemoteInt("auto_ads_level", level);
}
int RemoteData::CoinsPerAds() {
    // The clamp follows the lookup, so it bounds whatever was served: -5 becomes 0 and 250000
    // becomes 100000.
    return std::clamp(Interaction::Instance().GetRemoteInt("ads_free_coins", 10), 0, c_maxCoinsPerAds);
}
int RemoteData::SkinPriceStart() {
    return std::clamp(Interaction::Instance().GetRemoteInt("price_skin_start", 100), 0, c_maxPrice);
}
int RemoteData::SkinPriceStep() {
    return std::clamp(Interaction::Instance().GetRemoteInt("price_skin_step", 20), 0, c_maxPrice);
}

}  // namespace vx
