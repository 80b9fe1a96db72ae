#pragma once
// Reading picture files into memory, for the scene's textures and the UI's pictures alike.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

/// 8-bit RGBA pixels, rows bottom to top as OpenGL reads them.
struct ImagePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

/// Reads a PNG, JPEG, TGA or BMP file; nullopt with the reason in `error` on failure.
std::optional<ImagePixels> ReadImageFile(const std::string& file, std::string* error);

}  // namespace vx
