// The game's sounds are Ogg Vorbis: every shipped one loads as a clip, and broken streams are
// refused with a reason.

#include "engine/audio/OggVorbis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "platform/ScratchFolder.h"

namespace vx {
namespace {

const std::filesystem::path c_sounds = std::filesystem::path(VX_DEFAULT_CONTENT) / "sounds";

// The empty braces are the end-of-stream iterator. A file that can't be opened gives an empty
// vector rather than an error, so callers check the size.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(OggVorbisTest, EveryShippedSoundLoadsAsAMonoClip) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(c_sounds)) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(entry.path().extension(), ".ogg") << "the shipped sounds are Ogg Vorbis";
        std::string error;
        auto clip = AudioClip::Load(entry.path(), &error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_EQ(clip->channels(), 1);
        // At 22050 samples a second this asks for more than 882 samples.
        EXPECT_GT(clip->length(), 0.04);
        ++count;
    }
    // Without a minimum count, an empty folder would pass with nothing checked.
    EXPECT_GE(count, 8);
    // The music loop is 20 seconds long, within what the encoder pads.
    auto music = AudioClip::Load(c_sounds / "music.ogg", nullptr);
    ASSERT_NE(music, nullptr);
    EXPECT_NEAR(music->length(), 20.0, 0.05);
}

TEST(OggVorbisTest, BrokenStreamsAreRefusedWithAReason) {
    const std::vector<unsigned char> good = ReadBytes(c_sounds / "coin.ogg");
    // The cases below index up to byte 119 and copy the first 60, so a short or unreadable file
    // has to stop the test here.
    ASSERT_GT(good.size(), 200u);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // The damage goes into a copy, because the intact bytes are needed again for the sample limit.
    std::vector<unsigned char> flipped = good;
    for (size_t i = 40; i < 120; ++i)
        flipped[i] ^= 0x5a;  // the identification and comment headers
    const Case cases[] = {
        {"only the capture pattern", {'O', 'g', 'g', 'S'}},
        {"cut inside the headers", std::vector<unsigned char>(good.begin(), good.begin() + 60)},
        {"damaged headers", flipped},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(DecodeOggVorbis(c.bytes.data(), c.bytes.size(), &error), std::nullopt) << c.name;
        EXPECT_NE(error.find("Ogg Vorbis"), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    // These bytes are undamaged, so the refusal comes from the limit of 100 samples alone.
    EXPECT_EQ(DecodeOggVorbis(good.data(), good.size(), &error, 100), std::nullopt);
    EXPECT_NE(error.find("more than 100 samples"), std::string::npos) << error;

    // Through the clip loader, the file is named.
    test_support::ScratchFolder folder;
    const auto cut = folder.Path() / "cut.ogg";
    // The stream is a temporary that closes at the end of this statement, so all 60 bytes are on
    // disk before the clip loader opens the file.
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), 60);
    EXPECT_EQ(AudioClip::Load(cut, &error), nullptr);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("cut.ogg: ", 0), 0u) << error;
}

}  // namespace
}  // namespace vx
