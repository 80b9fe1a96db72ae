/*
 * Decodes a picture file with stb_image, compiled privately into this source file, and copies the
 * result into a vector so that the decoder's buffer can be freed at once.
 */
#include "engine/render/ImageFile.h"

#include "engine/ThirdPartyWarnings.h"

VX_THIRD_PARTY_BEGIN
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#include <stb_image.h>
VX_THIRD_PARTY_END

namespace vx {

std::optional<ImagePixels> ReadImageFile(const std::string& file, std::string* error) {
    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load_thread(1);  // rows bottom to top
    // The final 4 forces RGBA output whatever the file stores; `channels` receives the file's own
    // count.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = std::string("cannot read the picture: ") + stbi_failure_reason();
        return std::nullopt;
    }
    ImagePixels image;
    image.width = w;
    image.height = h;
    image.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return image;
}

}  // namespace vx
