/*
 * Makes sprites that cover a whole texture, and shares loaded ones by file path for as long as
 * some widget or other owner holds them.
 */
#include "engine/ui/Sprite.h"

#include <map>

namespace vx {

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<const UiTexture> texture, Vec4 border) {
    auto sprite = std::make_shared<Sprite>();
    if (texture)
        sprite->rect = {0.0f, 0.0f, static_cast<float>(texture->width()),
                        static_cast<float>(texture->height())};
    // Moved only after the size was read above; the pointer is empty afterwards.
    sprite->texture = std::move(texture);
    sprite->border = border;
    return sprite;
}

std::shared_ptr<const Sprite> Sprite::LoadAsset(const std::string& file, std::string* error) {
    // Menus use the same few pictures on many widgets: share what is still alive.
    static std::map<std::string, std::weak_ptr<const Sprite>> s_loaded;
    if (auto it = s_loaded.find(file); it != s_loaded.end())
        if (auto alive = it->second.lock()) return alive;
    auto texture = UiTexture::Load(file, error);
    if (!texture) return nullptr;
    std::shared_ptr<const Sprite> sprite = FromTexture(std::move(texture));
    // Held weakly, so the map keeps no picture alive. A failed load is not stored, and the next
    // call tries again.
    s_loaded[file] = sprite;
    return sprite;
}

}  // namespace vx
