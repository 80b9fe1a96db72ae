// The GL renderer drawing into render textures in a real (or virtual) display's context; skipped
// when the machine has no display.

#include "engine/render/GlRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <epoxy/gl.h>

#include "app/WindowRun.h"
#include "engine/TestGame.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkyGradient.h"
#include "engine/render/Texture.h"

namespace vx {
namespace {

using nlohmann::json;
using test_support::TestGame;
using test_support::TestScene;

class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (test.sh starts a virtual one)";
        std::string why;
        ASSERT_TRUE(StartVideo(&why)) << why;
        m_video = true;
        window = GameWindow::Open("render test", 64, 64, &why);
        ASSERT_TRUE(window) << why;
        auto gl = GlRenderer::Create(&why);
        ASSERT_TRUE(gl) << why;
        renderer = gl.get();
        json objects = json::array({
            {{"name", "Red"},
             {"components", {{{"type", "MeshRenderer"}, {"mesh", "box"}, {"color", {1, 0, 0}}}}}},
        });
        game = std::make_unique<TestGame>(std::vector<TestScene>{TestScene{"Scene", {{"objects", objects}}}});
        game->app().AddModule(std::make_unique<RenderModule>(std::move(gl)));
        game->Start();
    }
    void TearDown() override {
        game.reset();  // the renderer goes before its context
        window.reset();
        if (m_video) StopVideo();
    }

    // A camera that draws into a new 32 x 32 texture over a blue background.
    std::shared_ptr<RenderTexture> CameraAt(const Vec3& position, const Vec3& euler) {
        GameObject* go = game->world().CreateObject("Camera");
        go->transform().SetPosition(position);
        go->transform().SetEulerAngles(euler);
        auto* camera = go->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = {0, 0, 1, 1};
        camera->targetTexture = std::make_shared<RenderTexture>(32, 32);
        return camera->targetTexture;
    }

    static std::array<int, 3> Pixel(const std::vector<uint8_t>& rgba, int x, int y) {
        size_t i = (static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    std::unique_ptr<GameWindow> window;
    std::unique_ptr<TestGame> game;
    GlRenderer* renderer = nullptr;

private:
    bool m_video = false;
};

TEST_F(GlRendererTest, BoxSeenFromEitherSideFillsTheMiddleOverTheBackground) {
    // The winding and the projection together: with back faces culled, a box is only visible
    // if its outer faces count as front faces from both sides.
    auto front = CameraAt({0, 0, -3}, {0, 0, 0});
    auto back = CameraAt({0, 0, 3}, {0, 180, 0});
    game->Frame();
    for (const auto& target : {front, back}) {
        ASSERT_NE(target->glTexture(), 0u);
        std::vector<uint8_t> pixels = renderer->ReadPixels(*target);
        ASSERT_EQ(pixels.size(), 32u * 32u * 4u);
        auto middle = Pixel(pixels, 16, 16);
        EXPECT_GT(middle[0], 60);  // red, lit by the ambient light
        EXPECT_LT(middle[1], 20);
        EXPECT_LT(middle[2], 20);
        auto corner = Pixel(pixels, 0, 0);
        EXPECT_EQ(corner, (std::array<int, 3>{0, 0, 255}));
    }
}

TEST_F(GlRendererTest, SunOnTheFaceBrightensItAndFogTurnsItToTheFogColour) {
    auto view = CameraAt({0, 0, -3}, {0, 0, 0});
    game->Frame();
    int ambientOnly = Pixel(renderer->ReadPixels(*view), 16, 16)[0];

    GameObject* sun = game->world().CreateObject("Sun");
    sun->transform().SetEulerAngles({0, 0, 0});  // shining along +Z, onto the face the camera sees
    RenderSettings::SetMainLightObject(sun);
    game->Frame();
    int lit = Pixel(renderer->ReadPixels(*view), 16, 16)[0];
    EXPECT_GT(lit, ambientOnly + 60);

    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor({0, 1, 0, 1});
    RenderSettings::SetFogStartDistance(0);
    RenderSettings::SetFogEndDistance(1);  // the face is 2.5 m away: all fog
    game->Frame();
    auto fogged = Pixel(renderer->ReadPixels(*view), 16, 16);
    EXPECT_EQ(fogged, (std::array<int, 3>{0, 255, 0}));
}

TEST_F(GlRendererTest, ABackdropSkyBlendsFromBottomToTopBehindWhatStandsInFrontOfIt) {
    auto view = CameraAt({0, 0, -3}, {0, 0, 0});
    GameObject* sky = game->world().CreateObject("Sky");
    sky->transform().SetPosition({0, 0, 5});
    auto* gradient = sky->AddComponent<SkyGradient>();
    gradient->size = {40, 12};                        // taller than the view
    gradient->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}};  // red at the bottom, green at the top
    game->Frame();
    std::vector<uint8_t> pixels = renderer->ReadPixels(*view);
    ASSERT_EQ(pixels.size(), 32u * 32u * 4u);
    // The box in front covers the sky in the middle.
    auto middle = Pixel(pixels, 16, 16);
    EXPECT_GT(middle[0], 60);
    EXPECT_LT(middle[1], 20);
    // Up the left edge (rows bottom to top) red gives way to green, smoothly: no row jumps.
    auto bottom = Pixel(pixels, 2, 1), top = Pixel(pixels, 2, 30);
    EXPECT_GT(bottom[0], top[0] + 60);
    EXPECT_GT(top[1], bottom[1] + 60);
    EXPECT_LT(bottom[2], 20) << "no background shows through";
    for (int y = 2; y < 31; ++y) {
        SCOPED_TRACE(y);
        auto below = Pixel(pixels, 2, y - 1), here = Pixel(pixels, 2, y);
        EXPECT_LE(here[0], below[0]);
        EXPECT_GE(here[1], below[1]);
        EXPECT_LE(std::abs(here[1] - below[1]), 20);
    }
}

TEST_F(GlRendererTest, OverlaysDrawOnTheScreenAfterTheSceneWithoutDepthTestUntilRemoved) {
    Screen::SetSize(64, 48);
    int calls = 0, width = 0, height = 0;
    bool depthTest = true, framebufferIsScreen = false;
    RenderModule* module = RenderModule::Current();
    ASSERT_NE(module, nullptr);
    CameraAt({0, 0, -3}, {0, 0, 0});  // a render texture drawn first must not stay bound
    int id = module->AddOverlay([&](int w, int h) {
        ++calls;
        width = w;
        height = h;
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        framebufferIsScreen = bound == 0;
    });
    game->Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_FALSE(depthTest);
    EXPECT_TRUE(framebufferIsScreen);
    module->RemoveOverlay(id);
    game->Frame();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vx
