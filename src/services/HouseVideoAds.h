#pragma once
// The desktop build's video advertising service: a "house advert" for another of our games,
// shown full-screen over the game instead of a network's video.
//
// Readiness: nothing is ready before Initialize(); after it the advert "loads" for
// c_loadSeconds of real time, and again after every showing. While loading, while an advert is
// on screen and for placements other than "video" and "rewardedVideo", IsReady() says no.
//
// A showing is an overlay of UI widgets on its own canvas, drawn above every other canvas and
// kept across scene loads: a dark backdrop that takes every touch (so no finger on it becomes a
// swipe), an animated card (a shifting colour gradient with bouncing pebbles, the game's title and
// tagline), a countdown of the seconds left ("5", "4", ...) and the close button "✕". Times are
// real time, so the advert plays on whatever the game clock does; it does not pause the game.
//
//   "video"          (between levels) plays 5 s; the close button shows once it has played.
//   "rewardedVideo"  plays 15 s; the close button is there from the start, and closing before
//                    the end gives up the reward (skipped).
//
// Once played to the end the advert waits c_endCardSeconds for the close button and then closes
// by itself; either way the result is finished. The result reaches the callback on the main
// thread at the start of the next frame, never from inside Show(); a showing that cannot start
// (not initialised, still loading, unknown placement, another advert showing) fails the same way.
// Every showing writes trace lines of kind "ad": "shown" when it starts, then its result;
// IsReady() writes "not_ready" when it says no.
//
// Main thread only.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "services/VideoAdsBase.h"

namespace vx {

class App;
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
class Text;

/// What the overlay shows in one frame.
struct HouseAdvertView {
    /// Seconds since the advert started.
    double elapsed = 0;
    /// Whole seconds left of the video, as the countdown shows them; 0 once it has played.
    int secondsLeft = 0;
    bool closable = false;
    bool rewarded = false;
};

/// The overlay's own component, on its root: it animates the widgets and carries the close
/// button's click (the handler "HouseAdvert.OnClickClose", which the script's press line finds).
class HouseAdvert : public Component {
public:
    /// Builds the overlay for a showing as a persistent root object of the current world.
    static HouseAdvert* Build(bool rewarded, bool testMode);

    void OnClickClose();
    /// Puts the widgets in the state of `view`.
    void Present(const HouseAdvertView& view);

    GameObject* closeButton() const { return m_close.Get(); }
    const std::string& countdownText() const;

    /// Called by the close button.
    std::function<void()> onClose;

private:
    Ref<CanvasGroup> m_group;
    Ref<RectTransform> m_card;
    std::vector<Ref<Image>> m_bands;
    std::vector<Ref<RectTransform>> m_pebbles;
    Ref<GameObject> m_countdownBadge;
    Ref<Text> m_countdown;
    Ref<GameObject> m_close;
    Ref<Text> m_status;
    bool m_rewarded = false;
};

class HouseVideoAds final : public VideoAdsBase {
public:
    /// Real seconds an advert takes to load after Initialize and after each showing.
    static constexpr double c_loadSeconds = 1.0;
    /// Seconds the advert waits for the close button after it has played.
    static constexpr double c_endCardSeconds = 10.0;

    /// How a placement plays: its length and from when it may be closed (seconds).
    struct Plan {
        double lengthSeconds = 0;
        double closableAfterSeconds = 0;
    };
    /// The plan of "video" or "rewardedVideo"; nullopt for anything else.
    static std::optional<Plan> PlanFor(std::string_view placement);

    HouseVideoAds() = default;
    ~HouseVideoAds() override;
    HouseVideoAds(const HouseVideoAds&) = delete;
    HouseVideoAds& operator=(const HouseVideoAds&) = delete;

    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady(std::string_view placement) override;
    bool IsReady() override { return IsReady("video"); }
    void Show(std::string_view placement, VideoAdShowOptions options) override;

    /// Delivers the results that are due and moves the overlay on to `now` (seconds of real
    /// time). Once a frame.
    void Update(double now);
    /// The close button: ends the showing if it may be closed now (else nothing happens).
    void Close();

    bool IsShowing() const { return m_showing.has_value(); }
    /// The overlay of the advert on screen, or null.
    HouseAdvert* overlay() const;

private:
    struct Showing {
        std::string placement;
        Plan plan;
        double startedAt = 0;
        VideoAdShowOptions options;
        Ref<HouseAdvert> overlay;
    };
    bool CanShow(std::string_view placement, double now) const;
    HouseAdvertView ViewAt(double now) const;
    void End(VideoAdResult result, double now);

    bool m_testMode = false;
    double m_readyAt = 0;
    std::optional<Showing> m_showing;
};

/// Puts a HouseVideoAds in place as the run's VideoAds (owned by an engine module of `app`),
/// with the busy check while an advert shows. Returns the service.
HouseVideoAds* InstallHouseAds(App& app);

/// Whether the script file has an "ad" line (outcomes for the scripted service). False for no
/// file or one that cannot be read.
bool ScriptQueuesAdverts(const std::filesystem::path& scriptFile);

/// The run's advert service: the scripted one for headless runs and for any run whose script
/// queues advert outcomes, the house advert otherwise.
void InstallVideoAds(App& app, const std::filesystem::path& scriptFile);

}  // namespace vx
