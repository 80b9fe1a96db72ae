// The simulation is pinned: level 1 played headless with a fixed swipe must leave every bone of
// every figure at the same pose, to the bit, as when this hash was taken, and at every frame
// rate: the press and the swipe meet the physics at the same steps however the frames fall. A change to
// physics, the loop, the figures or the level that moves anything changes the hash; if the change is meant,
// take the new hash the failure prints and say why in the commit.

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include <gtest/gtest.h>

#include "app/GameWiring.h"
#include "app/LaunchOptions.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/figures/Figure.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "platform/ScratchFolder.h"
#include "support/HeadlessOptions.h"

namespace vx {
namespace {

const std::filesystem::path c_content = VX_DEFAULT_CONTENT;

// The hash of the figures' bone poses after the swipe below (FNV-1a over the float bits).
constexpr uint64_t c_goldenHash = 0x9604c2dc9428307bull;

struct Fnv {
    uint64_t value = 0xcbf29ce484222325ull;
    void Add(float f) {
        uint32_t bits = std::bit_cast<uint32_t>(f);
        for (int i = 0; i < 4; ++i) {
            value ^= (bits >> (8 * i)) & 0xffu;
            value *= 0x100000001b3ull;
        }
    }
};

class DeterminismTest : public ::testing::TestWithParam<double> {};

TEST_P(DeterminismTest, AFixedSwipeLeavesTheFiguresWhereTheGoldenHashSays) {
    test_support::ScratchFolder folder;
    const auto script = folder.Path() / "swipe.jsonl";
    std::ofstream(script)
        << R"({"t": 1.0, "do": "press", "handler": "OnClickPlay"})"
           "\n"
        << R"({"t": 2.0, "do": "swipe", "from": [300, 600], "delta": [300, 300], "seconds": 0.15})"
        << "\n";
    LaunchOptions options = test_support::HeadlessOptions(c_content, folder.Path());
    options.scriptFile = script;
    options.level = 1;
    options.clock = "2026-12-24T12:00:00";

    AppConfig config;
    config.contentDir = options.contentDir;
    config.dataDir = options.dataDir;
    config.frameTime = GetParam();
    config.seed = options.seed;
    config.scriptFile = options.scriptFile;
    App app(config);
    GameWiring wiring(app, options);
    ASSERT_TRUE(wiring.Wire());
    Screen::SetSize(540, 960);
    app.AddModule(std::make_unique<RenderModule>());
    ASSERT_TRUE(app.Start());
    while (!app.Failed() && Time::time() < 4.0 - 1e-6)
        app.Frame(config.frameTime);
    ASSERT_FALSE(app.Failed());

    Fnv hash;
    int bones = 0;
    for (Figure* figure : app.world().FindObjectsOfType<Figure>()) {
        for (GameObject* bone : figure->bones()) {
            const Vec3 p = bone->transform().position();
            const Quat q = bone->transform().rotation();
            for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
                hash.Add(f);
            ++bones;
        }
    }
    app.Shutdown();
    EXPECT_GE(bones, 11) << "at least the player's ragdoll";
    std::ostringstream got;
    got << "0x" << std::hex << std::setw(16) << std::setfill('0') << hash.value << "ull";
    EXPECT_EQ(hash.value, c_goldenHash) << "the simulation changed; the new hash is " << got.str();
}

std::string FrameTimeName(const ::testing::TestParamInfo<double>& info) {
    static const char* const names[] = {"Frame60th", "Frame30th", "Frame0_0166667", "Frame120th"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, DeterminismTest,
                         ::testing::Values(1.0 / 60.0, 1.0 / 30.0, 0.0166667, 1.0 / 120.0), FrameTimeName);

}  // namespace
}  // namespace vx
