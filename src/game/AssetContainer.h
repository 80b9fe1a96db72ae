#pragma once
// The level scene's registry of shared content that the markers draw from: the shop's skin
// pictures, the finish pose holder's template, and the animations the two pose holders choose
// from. One per level scene; it publishes itself as soon as it is constructed, before any
// component's Awake, so every creation hook may use it.

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneLoader.h"
#include "engine/animation/AnimationClip.h"
#include "game/SkinButton.h"

namespace vx {

class AssetContainer : public Component {
public:
    AssetContainer() { _instance = this; }

    /// The registry of the current scene; absent once its scene is unloaded.
    static AssetContainer* Instance() { return _instance.Get(); }

    /// Pictures and name of each skin for the shop, by skin number.
    std::vector<SkinButton> buttonSkins;
    /// The finish pose holder, created at the finish when the level is completed.
    std::shared_ptr<const Template> finishChar;
    /// The start pose holder plays one of these, chosen at random.
    std::vector<std::shared_ptr<const AnimationClip>> startAnimation;
    /// The finish pose holder plays one of these, chosen at random.
    std::vector<std::shared_ptr<const AnimationClip>> finishAnimation;

private:
    static inline Ref<AssetContainer> _instance;
};

/// One of `clips` at random (uniform), or null (logged, naming `what`) when there is none.
std::shared_ptr<const AnimationClip> PickAnimation(
    const std::vector<std::shared_ptr<const AnimationClip>>& clips, const char* what);

}  // namespace vx
