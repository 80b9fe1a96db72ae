#pragma once
// Wearing a skin. A skin is a whole visible figure: a mesh object with a `BonesContainer` that
// leads to the `SkinBones` of the skeleton it is bound to. Each figure controller holds a list of
// skins, all in the scene and all hidden but the worn one; wearing one shows its object and its
// skeleton's root, and points the controller's visible skeleton at its bones, so that the pose
// mirroring drives that skin from then on. A skin number picks the same place in the player's
// skins, the rival's skins and the shop's slots; the worn number is the saved "Skin".
//
// The player's and the rival's controllers share these operations on their own lists. Main
// thread only.

#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "game/Ragdoll.h"

namespace vx {

/// What a figure controller lends the skin operations: its skins and its visible skeleton.
struct SkinSet {
    std::vector<Ref<GameObject>>& skins;
    Ragdoll& visibleRoot;
    /// Whether this figure's list decides the saved number: the player's does; the rival's only
    /// follows it (a number beyond the rival's shorter list dresses the rival in skin 0 and
    /// leaves the player's choice stored).
    bool ownsSavedSkin;
    /// For messages: "PlayerController", "AiController".
    const char* owner;
};

namespace skins {

/// Shows or hides `skin` and its skeleton's root; wearing it makes its bones the visible ones.
void SkinEnable(SkinSet set, GameObject* skin, bool isEnable);
/// Puts on the saved skin, after stepping the saved number by one when `newSkin`.
void SwitchSkin(SkinSet set, bool newSkin);
/// Wears skin `skinNum` without storing anything.
void SetSkin(SkinSet set, int skinNum);

}  // namespace skins
}  // namespace vx
