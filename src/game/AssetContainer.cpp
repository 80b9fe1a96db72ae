/*
 * Registers the level's shared content for scene loading and draws a random animation clip for the
 * pose holders.
 */
#include "game/AssetContainer.h"

#include <string>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Registry.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<AssetContainer>("AssetContainer")
                              .Field("buttonSkins", &AssetContainer::buttonSkins)
                              .Field("finishChar", &AssetContainer::finishChar)
                              .Field("startAnimation", &AssetContainer::startAnimation)
                              .Field("finishAnimation", &AssetContainer::finishAnimation)
                              .Done();
}  // namespace

std::shared_ptr<const AnimationClip> PickAnimation(
    const std::vector<std::shared_ptr<const AnimationClip>>& clips, const char* what) {
    // An empty list must leave here, as there would be no index to draw. Callers have to accept
    // null.
    if (clips.empty()) {
        Debug::LogWarning(std::string("AssetContainer: no ") + what +
                          " in this scene; the pose holder stays unanimated");
        return nullptr;
    }
    // The upper bound is exclusive: three clips give index 0, 1 or 2.
    return clips[static_cast<size_t>(Random::Range(0, static_cast<int>(clips.size())))];
}

}  // namespace vx
