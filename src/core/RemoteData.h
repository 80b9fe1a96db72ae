#pragma once
// RemoteData: one accessor per game setting that the server can change, with its default.
// Nothing is cached: every call asks the remote configuration again through the player profile
// (creating the profile on the first call), and a key the service does not hold, or holds with
// another kind, gives the default. Main thread only.

namespace vx {

class RemoteData {
public:
    /// "is_use_ads": adverts are in use. Default true.
    static bool IsUseAds();
    /// "auto_ads_time_sec": seconds until the next automatic advert; default `seconds`.
    static int AutoAdsTime(int seconds);
    /// "auto_ads_level": first level with automatic adverts; default `level`.
    static int AutoAdsLevelStart(int level);
    /// "ads_free_coins": coins one rewarded video gives in the shop. Default 10.
    static int CoinsPerAds();
    /// "price_skin_start": price of the first skin for sale. Default 100.
    static int SkinPriceStart();
    /// "price_skin_step": price increase from one skin to the next. Default 20.
    static int SkinPriceStep();
};

}  // namespace vx
