#pragma once
// A picture for an `Image`: a texture and the part of it to show, with the widths of its
// nine-slice border (the edges that keep their size while the middle stretches).
//
// In scene files a sprite is the content path of a picture, normally under content/ui/
// ("ui/panel.png"); the whole picture is the sprite. One sprite pixel is one canvas unit.

#include <memory>
#include <string>

#include "engine/MathUtil.h"
#include "engine/ui/UiTexture.h"

namespace vx {

struct Sprite {
    std::shared_ptr<const UiTexture> texture;
    /// The part of the texture shown, in pixels: x, y (from the bottom left), width, height.
    Vec4 rect{0.0f};
    /// Nine-slice border in pixels: left, bottom, right, top.
    Vec4 border{0.0f};

    /// The whole texture as a sprite.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<const UiTexture> texture,
                                               Vec4 border = Vec4(0.0f));
    /// Loads a picture file (pictures already loaded are shared); null with the reason on failure.
    static std::shared_ptr<const Sprite> LoadAsset(const std::string& file, std::string* error);
};

}  // namespace vx
