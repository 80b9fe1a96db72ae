#pragma once
// The level flow's view of the components and services it drives but does not own: the two
// figure controllers, the follow camera and the menu root, plus a seam in front of the advert
// manager.
//
// Components are reached through small abstract bases. The real component derives from its base
// (`class PlayerController : public PlayerControllerApi`) and so is published in the base's
// `Instance` the moment it is constructed; like every `Instance`, it reads as absent once its
// scene is unloaded. A scene without one of them simply leaves the base's `Instance` absent, and
// the level flow skips the call (with a warning where the scene was expected to have it).
//
// `GameHooks` holds replacements for static services: an empty slot means the real service
// (AdsNetwork) is called; tests put recorders there. Fill slots at run time, not from a static
// initialiser, whose order against these inline variables is not fixed.
//
// Main thread only.

#include <functional>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"
#include "engine/Trace.h"
#include "engine/Transform.h"

namespace vx {

/// The player's figure controller: freezes and releases the ragdoll around play.
class PlayerControllerApi : public Component {
public:
    PlayerControllerApi() { Instance = this; }
    static inline Ref<PlayerControllerApi> Instance;
    /// `isFreeze`: hold every body still; `isPlay`: play begins (records the start depth).
    virtual void SetRagdollParam(bool isFreeze, bool isPlay) = 0;
    /// Where the figure is, for the trace's snapshots: the controller should give its pelvis.
    virtual Vec3 PelvisPosition() const { return transform().position(); }
};

/// The rival's figure controller (optional in a level).
class AiControllerApi : public Component {
public:
    AiControllerApi() { Instance = this; }
    static inline Ref<AiControllerApi> Instance;
    /// `isFreeze`: hold every body still; `isPlay`: play begins (starts the push timer).
    virtual void SetRagdollParam(bool isFreeze, bool isPlay) = 0;
};

/// The follow camera.
class CameraControllerApi : public Component {
public:
    CameraControllerApi() { Instance = this; }
    static inline Ref<CameraControllerApi> Instance;
    /// The side of the latest jump: +1 or -1.
    virtual void SetMovedWay(int way) = 0;
};

/// The menu root of a level scene.
class CanvasControllerApi : public Component {
public:
    CanvasControllerApi() { Instance = this; }
    static inline Ref<CanvasControllerApi> Instance;
    /// The finish was reached: close the in-game menu, open the level-complete menu.
    virtual void OnLevelCompleted() = 0;
    /// Adds to a trace snapshot where the screen's texts and buttons are drawn.
    virtual void DescribeScreen(OrderedJson& fields) const { (void)fields; }
};

struct GameHooks {
    /// Takes the place of AdsNetwork::AutoShowInterstatialAds(level) (the check for an automatic
    /// advert before a level is loaded) when set.
    static inline std::function<void(int level)> autoShowInterstitial;
};

}  // namespace vx
