#pragma once
// The video advertising service: full-screen video adverts shown for a named placement ("video"
// for automatic adverts, "rewardedVideo" for rewarded ones).
//
// Initialize() returns at once; IsInitialized() is true from then on (whether the service could
// really start shows only in IsReady()). Show() hands the service a result callback, which it
// calls exactly once per showing, later, on the main thread, with failed, skipped or finished.
// Main thread only.

#include <functional>
#include <string>
#include <string_view>

namespace vx {

enum class VideoAdResult { Failed, Skipped, Finished };

/// "failed", "skipped", "finished".
std::string_view VideoAdResultName(VideoAdResult result);

struct VideoAdShowOptions {
    std::function<void(VideoAdResult)> resultCallback;
};

class VideoAds {
public:
    virtual ~VideoAds() = default;

    virtual bool IsInitialized() const = 0;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    /// True only when a video for `placement` can be shown now.
    virtual bool IsReady(std::string_view placement) = 0;
    /// Readiness of the default placement.
    virtual bool IsReady() = 0;
    virtual void Show(std::string_view placement, VideoAdShowOptions options) = 0;
};

inline std::string_view VideoAdResultName(VideoAdResult result) {
    switch (result) {
        case VideoAdResult::Failed:
            return "failed";
        case VideoAdResult::Skipped:
            return "skipped";
        case VideoAdResult::Finished:
            return "finished";
    }
    return "failed";
}

}  // namespace vx
