// The promotion window in the real window: a level's main menu with the window popped up over
// it, playing a generated clip (a square that moves across a gradient) downloaded from a local
// server. Two screenshots half a second apart must show the clip, and a different frame of it.
// Skipped when the machine has no display (test.sh starts a virtual one).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/render/Texture.h"
#include "platform/LocalHttpServer.h"
#include "platform/ScratchFolder.h"
#include "support/ClipWriter.h"
#include "support/GameProcess.h"

namespace vx {
namespace {

using nlohmann::json;

struct Picture {
    std::shared_ptr<Texture> texture;
    const uint8_t* At(int x, int y) const {  // from the top left, as the window
        size_t row = static_cast<size_t>(texture->height() - 1 - y);
        return texture->pixels().data() +
               (row * static_cast<size_t>(texture->width()) + static_cast<size_t>(x)) * 4;
    }
};

Picture Load(const std::filesystem::path& file) {
    std::string error;
    Picture p{Texture::Load(file.string(), &error)};
    EXPECT_TRUE(p.texture) << file << ": " << error;
    return p;
}

TEST(WindowPlayTest, PromotionWindowPlaysItsVideoOverTheMainMenu) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    test_support::ScratchFolder folder;
    const auto dir = folder.Path();
    ASSERT_EQ(test_support::WriteClip((dir / "clip.mp4").string(), {480, 270, 60, 30}), "");
    const std::string clip = test_support::ReadWholeFile(dir / "clip.mp4");
    test_support::LocalHttpServer server([&](httplib::Server& s) {
        s.Get("/promo/stack.mp4",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(clip, "video/mp4"); });
    });
    std::ofstream(dir / "remote.json") << json{
        {"ad_cross_promo_enable_android", true},
        {"ad_cross_promo_0",
         "Stack Tower;com.tqb.Stack;1;false;" +
             server.Url("/promo/stack.mp4")}}.dump();
    std::ofstream(dir / "script.jsonl")
        << json{{"t", 2.0}, {"do", "screenshot"}, {"file", (dir / "a.png").string()}}.dump() << "\n"
        << json{{"t", 2.5}, {"do", "screenshot"}, {"file", (dir / "b.png").string()}}.dump() << "\n"
        << json{{"t", 4.0}, {"do", "quit"}}.dump()
        << "\n";  // well after the pictures, even on a slow machine
    auto p = test_support::RunGameBinary(
        dir, {"--level", "1", "--data-dir", (dir / "data").string(), "--remote-file",
              (dir / "remote.json").string(), "--script", (dir / "script.jsonl").string()});
    ASSERT_EQ(p.exitCode, 0) << p.out << p.err;
    Picture a = Load(dir / "a.png"), b = Load(dir / "b.png");
    ASSERT_TRUE(a.texture && b.texture);
    ASSERT_EQ(a.texture->width(), 540);

    // The video area of the shipped window (280 reference pixels wide, 20 from the left and its
    // top 600 below the top of the screen; its 244-wide area about 137 high for a 16:9 clip, 60
    // below the window's top) on the 540 x 960 window: x 19..141, y 330..398. Look inside it.
    std::set<uint32_t> colours;
    int differing = 0, reddish = 0, pixels = 0;
    for (int y = 336; y < 392; y += 2)
        for (int x = 26; x < 134; x += 2) {
            const uint8_t *p1 = a.At(x, y), *p2 = b.At(x, y);
            colours.insert(uint32_t(p1[0]) << 16 | uint32_t(p1[1]) << 8 | p1[2]);
            ++pixels;
            if (p1[0] > p1[2] + 20) ++reddish;  // the clip's gradient runs from red to gold and pink
            for (int i = 0; i < 3; ++i)
                if (std::abs(int(p1[i]) - int(p2[i])) > 24) {
                    ++differing;
                    break;
                }
        }
    EXPECT_GT(reddish, pixels / 2) << "the clip's picture fills the video area";
    EXPECT_GT(colours.size(), 50u) << "a gradient, not a flat colour";
    EXPECT_GT(differing, 50) << "the square has moved between the two pictures";
}

}  // namespace
}  // namespace vx
