/*
 * Runs the boot steps in order, advertising, then shared services, then the first level, and makes
 * sure the level number names a real scene. LoadLevel is also a registered handler, so it repeats
 * its checks on each call.
 */
#include "game/ZeroScene.h"

#include <string>

#include "core/BootHooks.h"
#include "core/Interaction.h"
#include "core/SaveData.h"
#include "engine/Engine.h"

namespace vx {

namespace {
const bool s_registered =
    Registry::Type<ZeroScene>("ZeroScene").Handler("LoadLevel", &ZeroScene::LoadLevel).Done();
}  // namespace

void ZeroScene::Awake() {
    BootHooks::Run(BootHooks::initAds, "The advertising service (AdsNetwork.InitAds)");
    Interaction::Instance().InitAll();
    LoadLevel();
}

void ZeroScene::LoadLevel() {
    int sceneCount = SceneManager::sceneCount();
    // Scene 0 is the boot scene, so at least two scenes are needed for level 1 to exist.
    if (sceneCount < 2) {
        Debug::LogError("Boot: the scene list has no level after the boot scene; staying in the boot scene");
        return;
    }
    int level = SaveData::Level();
    // With 5 scenes, levels 1 to 4 pass; 0 and 5 both become 1.
    if (level < 1 || level >= sceneCount) {
        Debug::LogWarning("Boot: the saved level " + std::to_string(level) +
                          " is not a level of this game (levels 1 to " + std::to_string(sceneCount - 1) +
                          "); continuing at level 1");
        SaveData::SetLevel(1);
        level = 1;
    }
    SceneManager::LoadScene(level);
}

}  // namespace vx
