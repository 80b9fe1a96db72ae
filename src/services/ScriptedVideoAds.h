#pragma once
// A video advertising service whose outcomes come from the headless script, for headless runs
// and tests. Readiness follows initialisation: once initialised, the placements "video" and
// "rewardedVideo" are ready. Each advert shown takes the next queued outcome:
//   finished, skipped, failed  - that result arrives 1 s (real time) after the advert is shown;
//   not_ready                  - the placement reads as not ready when asked (the outcome is used up);
//   never                      - no result ever arrives (the advert closes after 1 s without one);
// with nothing queued an advert finishes. Every advert writes trace lines of kind "ad" with its
// placement and result ("shown" when it starts, "not_ready" when it was not ready).
//
// The script line {"do": "ad", "result": "finished"} queues one outcome; InstallScriptedAds puts
// the service in place for a run, registers that line, drives the service every frame and keeps
// the run busy while an advert shows. Main thread only.

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "services/VideoAdsBase.h"

namespace vx {

class App;

class ScriptedVideoAds final : public VideoAdsBase {
public:
    enum class Outcome { Finished, Skipped, Failed, NotReady, Never };
    /// "finished", "skipped", "failed", "not_ready", "never"; nullopt for anything else.
    static std::optional<Outcome> ParseOutcome(std::string_view text);

    /// Seconds between an advert being shown and its result.
    static constexpr double c_resultDelaySeconds = 1.0;

    void Queue(Outcome outcome) { m_queue.push_back(outcome); }
    size_t Queued() const { return m_queue.size(); }

    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady(std::string_view placement) override;
    bool IsReady() override { return IsReady("video"); }
    void Show(std::string_view placement, VideoAdShowOptions options) override;

    /// Delivers a result that is due at `now` (seconds of real time). Once a frame.
    void Update(double now);
    /// An advert is on screen.
    bool IsShowing() const { return m_showing.has_value(); }

private:
    struct Showing {
        std::string placement;
        Outcome outcome;
        double endsAt;
        VideoAdShowOptions options;
    };
    bool Knows(std::string_view placement) const { return m_placements.count(std::string(placement)) > 0; }

    std::set<std::string, std::less<>> m_placements{"video", "rewardedVideo"};
    std::deque<Outcome> m_queue;
    std::optional<Showing> m_showing;
};

/// Puts a ScriptedVideoAds in place as the run's VideoAds (owned by an engine module of `app`),
/// registers the script's "ad" line and the busy check. Returns the service.
ScriptedVideoAds* InstallScriptedAds(App& app);

}  // namespace vx
