#pragma once
// What the game's advert services share: being initialised with the game's id, the trace lines of
// kind "ad", and results that reach their callbacks on the main thread during a later Update(),
// never from inside Show(). Also the engine module that puts a service in place as the run's
// VideoAds and drives it once a frame. Main thread only.

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "engine/App.h"
#include "engine/EngineModule.h"
#include "engine/Time.h"
#include "platform/Services.h"
#include "platform/VideoAds.h"

namespace vx {

class VideoAdsBase : public VideoAds {
public:
    bool IsInitialized() const override { return m_initialized; }
    const std::string& gameId() const { return m_gameId; }

protected:
    /// The trace line {"kind": "ad", "placement": ..., "result": ...}.
    static void TraceAd(std::string_view placement, std::string_view result);

    /// Keeps the result of a showing for the next DeliverResults().
    void QueueResult(std::string placement, VideoAdShowOptions options, VideoAdResult result);
    /// Traces the kept results and hands each to its callback, in the order they were kept. A
    /// callback may show the next advert; a result that showing queues waits for the next call.
    void DeliverResults();

    bool m_initialized = false;
    std::string m_gameId;

private:
    struct Result {
        std::string placement;
        VideoAdShowOptions options;
        VideoAdResult result;
    };
    std::deque<Result> m_results;
};

/// Owns an advert service, puts it in place as the run's VideoAds while it lives and calls its
/// Update(now) with the real time at the start of every frame.
template <class Ads>
class VideoAdsModule final : public EngineModule {
public:
    VideoAdsModule() { Services::SetBorrowed<VideoAds>(&m_ads); }
    ~VideoAdsModule() override {
        if (Services::Get<VideoAds>() == &m_ads) Services::Remove<VideoAds>();
    }
    void OnFrameBegin() override { m_ads.Update(Time::realtimeSinceStartup()); }
    Ads& ads() { return m_ads; }

private:
    Ads m_ads;
};

/// Adds a VideoAdsModule<Ads> to `app`, with the busy check that holds the run while an advert
/// shows. Returns the service.
template <class Ads>
Ads* AddVideoAdsModule(App& app) {
    Ads* ads = &app.AddModule(std::make_unique<VideoAdsModule<Ads>>())->ads();
    app.AddBusyCheck([ads] { return ads->IsShowing(); });
    return ads;
}

}  // namespace vx
