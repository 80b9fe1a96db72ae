#pragma once
// The shipped levels, counted from the scene list: index 0 is the boot scene, indexes 1..N are
// the levels. Per-level tests take their range from here, so a level added to the list is played
// by every one of them with no change to the tests.

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace vx::test {

/// The number of levels in the shipped `scenes/index.json` (the boot scene not counted).
inline int ShippedLevelCount() {
    const std::filesystem::path index = std::filesystem::path(VX_DEFAULT_CONTENT) / "scenes" / "index.json";
    std::ifstream in(index);
    if (!in) throw std::runtime_error("cannot read " + index.string());
    const nlohmann::json scenes = nlohmann::json::parse(in).at("scenes");
    if (!scenes.is_array() || scenes.empty())
        throw std::runtime_error(index.string() + ": 'scenes' has no boot scene");
    return static_cast<int>(scenes.size()) - 1;
}

}  // namespace vx::test
