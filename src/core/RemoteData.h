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
    /// "ads_free_coins": coins one rewarded video gives in the shop. Default 10. Held to
    /// 0..c_maxCoinsPerAds: the server can make a video worth nothing, never a debt or a fortune.
    static int CoinsPerAds();
    /// "price_skin_start": price of the first skin for sale. Default 100. Held to 0..c_maxPrice,
    /// so that no purchase pays the player.
    static int SkinPriceStart();
    /// "price_skin_step": price increase from one skin to the next. Default 20. Held to
    /// 0..c_maxPrice.
    static int SkinPriceStep();

    static constexpr int c_maxCoinsPerAds = 100000;
    static constexpr int c_maxPrice = 1000000;
};

}  // namespace vx
