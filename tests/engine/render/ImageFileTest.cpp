// Reading picture files: the pixels arrive as RGBA with the bottom row first, and a file that is
// not a picture gives a reason instead of pixels.

#include "engine/render/ImageFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/ScratchFolder.h"

namespace vx {
namespace {

using test_support::ScratchFolder;

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ImageFileTest, ReadsRgbaWithTheBottomRowFirst) {
    ScratchFolder folder;
    // An uncompressed 32-bit TGA of 2x2 pixels stored top row first (descriptor bit 5), in BGRA.
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
    const std::vector<uint8_t> topRow = {0, 0, 255, 255, 0, 255, 0, 128};       // red, green half alpha
    const std::vector<uint8_t> bottomRow = {255, 0, 0, 255, 255, 255, 255, 0};  // blue, clear white
    tga.insert(tga.end(), topRow.begin(), topRow.end());
    tga.insert(tga.end(), bottomRow.begin(), bottomRow.end());
    WriteBytes(folder.Path() / "square.tga", tga);

    std::string error;
    auto image = ReadImageFile((folder.Path() / "square.tga").string(), &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->rgba, (std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 255, 0,  //
                                                 255, 0, 0, 255, 0, 255, 0, 128}));
}

TEST(ImageFileTest, AFileThatIsNoPictureGivesTheReason) {
    ScratchFolder folder;
    WriteBytes(folder.Path() / "notes.png", {'h', 'e', 'l', 'l', 'o'});
    for (const char* name : {"notes.png", "missing.png"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(ReadImageFile((folder.Path() / name).string(), &error));
        EXPECT_EQ(error.rfind("cannot read the picture: ", 0), 0u) << error;
        EXPECT_GT(error.size(), std::string("cannot read the picture: ").size());
    }
}

}  // namespace
}  // namespace vx
