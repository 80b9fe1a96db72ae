#pragma once
// The outside services that the boot sequence and the automatic play start, reached through
// hooks so that the profile and the boot scene do not depend on how those services are built.
//
// The services fill their hook once, at static initialisation in their own .cpp (or the app's
// wiring fills them); tests set and clear them by hand. A hook that is empty when it is needed is
// skipped with one warning line naming the service, and the boot goes on without it.
//
// Boot order (the boot scene's component, then Interaction::InitAll on its first call):
//   initAds (AdsNetwork.InitAds) -> adsInit (ADs.Init) -> analyticsInitialize (Analytics.Initialize)
//   -> socialInit (FBMan.InitFB) -> the remote configuration's completion handler is subscribed.
//
// Main thread only.

#include <functional>
#include <string_view>

namespace vx {

struct BootHooks {
    /// Starts the advertising service and arms the automatic-advert timer.
    static inline std::function<void()> initAds;
    /// Initialises the video-advert manager.
    static inline std::function<void()> adsInit;
    /// Starts the mobile analytics service.
    static inline std::function<void()> analyticsInitialize;
    /// Starts the social SDK.
    static inline std::function<void()> socialInit;

    /// Runs `hook`, or logs that `service` is not available in this build when it is empty.
    static void Run(const std::function<void()>& hook, std::string_view service);
};

/// What the automatic play of the start-up parameters presses and calls in a level scene. Each is
/// skipped with a warning when empty (a scene without menus, say).
struct AutoPlayHooks {
    /// The play button of the main menu.
    static inline std::function<void()> pressPlay;
    /// One counted jump of the level state, in direction `direction`.
    static inline std::function<void(int direction)> jump;
    /// Completes the level through the level state.
    static inline std::function<void()> completeLevel;
    /// The next-level button of the level-complete menu.
    static inline std::function<void()> pressNext;
};

}  // namespace vx
