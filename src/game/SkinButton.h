#pragma once
// What the shop shows for one skin, indexed by skin number: its pictures and display name.
// Pictures are content paths of image files ("textures/skins/Robot.png").

#include <string>

#include "engine/Registry.h"

namespace vx {

struct SkinButton {
    /// The shop slot's main picture.
    std::string skinPicture;
    /// The shop slot's second, small picture.
    std::string skinPictureSmall;
    /// The frame of the shop slot's button.
    std::string skinButtonFrame;
    std::string skinName;

    static void Reflect(RecordBuilder<SkinButton>& b) {
        b.Field("skinPicture", &SkinButton::skinPicture)
            .Field("skinPictureSmall", &SkinButton::skinPictureSmall)
            .Field("skinButtonFrame", &SkinButton::skinButtonFrame)
            .Field("skinName", &SkinButton::skinName);
    }
};

}  // namespace vx
