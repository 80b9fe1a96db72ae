#pragma once
// The kinds of video a caller can ask the ads manager for.

namespace vx {

enum class ShowType {
    Interstitial = 0,  // placement "video"
    Rewarded = 1,      // placement "rewardedVideo"
};

}  // namespace vx
