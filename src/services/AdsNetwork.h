#pragma once
// AdsNetwork: the game's side of the video advertising service (Services::Get<VideoAds>()).
// It starts the service at boot, decides when an automatic advert between levels is due, shows
// videos for a placement and turns the service's answer into a yes/no for the caller.
//
// The automatic-advert timer is the profile timer "AutoRewarded" (kept in the store):
//   - every boot arms it to the remote "auto_ads_time_sec" (default 120 s);
//   - an automatic advert is tried only when the timer has run out (strictly below 0), the level
//     is at least the remote "auto_ads_level" (default 3) and "is_use_ads" holds; the timer is
//     re-armed to "auto_ads_time_sec" (default 60 s) before the advert is asked for;
//   - any video watched to the end sets it to 10 s.
//
// showResult is the one result slot of the latest request: 0 waiting, 1 watched to the end,
// -1 not watched (failed, skipped, not ready, or given up after 35 s of frame time). It is process
// state: 0 at every start of the app. A component class by descent; every member is static.
// Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "platform/VideoAds.h"
#include "services/ShowType.h"

namespace vx {

class AdsNetwork : public Component {
public:
    /// The service's game identifier for the Android build ("/ads/AndriodGameID" of the app settings).
    static std::string AndriodGameID();
    /// The same for the iOS build ("/ads/IOSGameID"); not read by this build.
    static std::string IOSGameID();

    /// The result slot of the latest video request.
    static int& showResult();

    /// Seconds of frame time after which a showing without a result counts as not watched.
    static constexpr float c_exitTime = 35.0f;
    /// Seconds to the next automatic advert after a video watched to the end.
    static constexpr int c_afterFinishedSeconds = 10;

    /// Starts the service (once) and arms the automatic-advert timer (every time).
    static void InitAds();
    /// Arms the automatic-advert timer for the start of a run.
    static void SetStartAutoAdsTimer();
    /// Shows an automatic advert when one is due; returns at once.
    static void AutoShowInterstatialAds(int level);
    /// Asks the service to show `RewardedPlacementId`, or records -1 when it is not ready.
    static void StartVideoAds(const std::string& RewardedPlacementId);
    /// A routine to run on one of the caller's components: shows a video of `type` and calls
    /// `callback` once with whether it was watched to the end. Ends without calling back when
    /// the component goes first.
    static Routine ShowVideoAds(ShowType type, std::function<void(bool)> callback);
    /// The result callback given to the service with every showing.
    static void HandleShowResult(VideoAdResult result);

    static bool IsAdsInit();
    static bool IsAdsReady();

    /// The placement shown for `type`: "video" or "rewardedVideo".
    static const char* Placement(ShowType type);
};

/// The advert subsystem's start-up hook, called once per process by the profile's start-up.
/// The service itself is started by the boot scene (AdsNetwork::InitAds).
class ADs {
public:
    static ADs& Instance();
    static void Init() {}

private:
    ADs() = default;
};

}  // namespace vx
