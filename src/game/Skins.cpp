/*
 * Switches a figure between its skins and keeps the saved skin number within the list. SwitchSkin
 * and SetSkin settle on a valid index, then Wear hides every skin and shows the chosen one through
 * SkinEnable. SkinSet is passed by value but holds references, so a change to visibleRoot reaches
 * the controller.
 */
#include "game/Skins.h"

#include <string>

#include "core/SaveData.h"
#include "engine/Log.h"
#include "game/BonesContainer.h"
#include "game/SkinBones.h"

namespace vx::skins {

namespace {

void HideAll(SkinSet set) {
    for (const Ref<GameObject>& skin : set.skins)
        SkinEnable(set, skin.Get(), false);
}

// The index must already be in range. Hiding comes first because the chosen skin is among those
// hidden.
void Wear(SkinSet set, int index) {
    HideAll(set);
    SkinEnable(set, set.skins[static_cast<size_t>(index)].Get(), true);
}

}  // namespace

void SkinEnable(SkinSet set, GameObject* skin, bool isEnable) {
    if (!skin) {
        Debug::LogWarning(std::string(set.owner) + ": a skin of the figure is not set");
        return;
    }
    skin->SetActive(isEnable);
    auto* container = skin->GetComponent<BonesContainer>();
    SkinBones* bones = container ? container->m_bonesRoot.Get() : nullptr;
    // By now the skin's object has been switched, but without bones visibleRoot keeps the skeleton
    // it had.
    if (!bones) {
        Debug::LogWarning(std::string(set.owner) + ": skin '" + skin->name() +
                          "' has no BonesContainer leading to its skeleton");
        return;
    }
    if (Transform* root = bones->m_bones.root.Get()) root->gameObject().SetActive(isEnable);
    if (isEnable) set.visibleRoot = bones->m_bones;
}

void SwitchSkin(SkinSet set, bool newSkin) {
    if (set.skins.empty()) {
        Debug::LogWarning(std::string(set.owner) + ": the figure has no skins to wear");
        return;
    }
    const int count = static_cast<int>(set.skins.size());
    if (newSkin) SaveData::SetSkin(SaveData::Skin() + 1);
    // Read back after the step: with 3 skins and 2 stored, a new skin stores 3, which is out of
    // range and becomes 0.
    int number = SaveData::Skin();
    if (number >= count || number < 0) {
        // Stepping past the end wraps for everyone; at scene start only the player's list may
        // correct the stored number.
        if (set.ownsSavedSkin || newSkin) SaveData::SetSkin(0);
        number = 0;
    }
    Wear(set, number);
}

void SetSkin(SkinSet set, int skinNum) {
    // Checked before Wear, which would hide the worn skin and then index outside the list.
    if (skinNum < 0 || skinNum >= static_cast<int>(set.skins.size())) {
        Debug::LogWarning(std::string(set.owner) + ": there is no skin " + std::to_string(skinNum) +
                          "; the worn skin is kept");
        return;
    }
    Wear(set, skinNum);
}

}  // namespace vx::skins
