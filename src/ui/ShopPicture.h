#pragma once
// The pictures of the skin shop's slots.

#include <memory>
#include <string>

namespace vx {

struct Sprite;

/// The picture behind a catalogue entry: a picture file ("ui/skins/robot.png"), or a figure skin
/// file ("figures/skins/player_robot.json"), which is drawn as a small standing figure (80 x 120
/// pixels) in the skin's colours, with its extra pieces (hats, helmets, boots, packs) roughly where
/// they sit. Content-relative; null (logged) when it cannot be read.
std::shared_ptr<const Sprite> LoadShopPicture(const std::string& path);

}  // namespace vx
