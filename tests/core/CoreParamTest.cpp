/*
 * Boots the app from scenes written to a scratch folder and checks what a CoreParam component does
 * at start-up: set the frame rate, create the FPS overlay and, if asked, play by itself. The first
 * instance after an App is built does the one-time work, and later scenes only replace what
 * Instance() returns. Destroying the App and building another stands for a new process. The scenes
 * and flags must be in place before Start, because the work happens there.
 */
#include "core/CoreParam.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/FpsCounter.h"
#include "core/ProfileFixture.h"
#include "engine/Engine.h"
#include "platform/LaunchFlags.h"

namespace vx {
namespace {

using nlohmann::json;
using test_support::BootContent;
using test_support::ScratchFolder;

json ParamsObject(json fields) {
    fields["type"] = "CoreParam";
    fields["FpsTool"] = "templates/FpsTool.json";
    // json::array is spelled out because nlohmann's brace lists can turn into an object or a plain
    // value; the components must stay a list of one.
    return json::array({{{"name", "CoreParams"}, {"components", json::array({fields})}}});
}

class CoreParamTest : public testing::Test {
protected:
    CoreParamTest() : m_content(m_folder.Path() / "content") {
        // The overlay template that ships with the game.
        std::ifstream shipped(std::filesystem::path(VX_DEFAULT_CONTENT) / "templates" / "FpsTool.json");
        std::stringstream text;
        text << shipped.rdbuf();
        m_content.Write("templates/FpsTool.json", text.str());
    }
    void SetUp() override { test_support::ClearBootHooks(); }
    void TearDown() override { m_savedHooks.Restore(); }

    void StartApp() {
        m_app = std::make_unique<App>(m_content.Config(m_folder.Path() / "data"));
        ASSERT_TRUE(m_app->Start());
    }
    size_t Overlays() { return m_app->world().FindObjectsOfType<FpsCounter>().size(); }

    // Members are built in this order and destroyed in reverse: m_content needs the path of
    // m_folder, and the app must be gone before the folder it reads from.
    test_support::SavedBootHooks m_savedHooks;
    ScratchFolder m_folder;
    BootContent m_content;
    std::unique_ptr<App> m_app;
};

TEST_F(CoreParamTest, StartUpWorkIsDoneOncePerProcess) {
    m_content.AddScene("First", ParamsObject({{"m_showFpsTool", true}}));
    m_content.AddScene("Second", ParamsObject({{"m_showFpsTool", true}, {"m_showDevMenu", true}}));
    StartApp();
    EXPECT_TRUE(CoreParam::IsInitDone());
    EXPECT_EQ(Overlays(), 1u);
    EXPECT_EQ(Time::targetFrameRate(), 60);
    ASSERT_NE(CoreParam::Instance(), nullptr);
    EXPECT_FALSE(CoreParam::Instance()->m_showDevMenu);

    // 30 differs from the start-up value of 60, so if the second scene repeated the work, the rate
    // would jump back and show it.
    Time::SetTargetFrameRate(30);
    m_app->LoadScene(1);
    m_app->RunFor(0.1);
    EXPECT_EQ(Overlays(), 1u) << "the overlay stays, and no second one is made";
    EXPECT_EQ(Time::targetFrameRate(), 30);
    ASSERT_NE(CoreParam::Instance(), nullptr);
    EXPECT_TRUE(CoreParam::Instance()->m_showDevMenu) << "the latest instance";

    // A new process does it again.
    m_app.reset();
    m_app = std::make_unique<App>(m_content.Config(m_folder.Path() / "data"));
    // Building the App already clears the mark, before Start does the work again.
    EXPECT_FALSE(CoreParam::IsInitDone());
    ASSERT_TRUE(m_app->Start());
    EXPECT_EQ(Overlays(), 1u);
    EXPECT_EQ(Time::targetFrameRate(), 60);
}

TEST_F(CoreParamTest, TheOverlayShowsTheFrameRate) {
    m_content.AddScene("First", ParamsObject({{"m_showFpsTool", true}}));
    StartApp();
    auto counters = m_app->world().FindObjectsOfType<FpsCounter>();
    ASSERT_EQ(counters.size(), 1u);
    ASSERT_TRUE(counters[0]->m_label) << "the shipped overlay has its label";
    m_app->RunFor(1.0);  // frames of 1/60 s
    EXPECT_EQ(counters[0]->m_label->text(), "60 FPS");
}

TEST_F(CoreParamTest, NoOverlayWhenTheFirstInstanceSaysNo) {
    m_content.AddScene("First", ParamsObject({{"m_showFpsTool", false}}));
    m_content.AddScene("Second", ParamsObject({{"m_showFpsTool", true}}));
    StartApp();
    m_app->LoadScene(1);
    m_app->RunFor(0.1);
    EXPECT_EQ(Overlays(), 0u);
    // The first instance declines the overlay, but the rest of the start-up work is still done.
    EXPECT_EQ(Time::targetFrameRate(), 60);
}

TEST_F(CoreParamTest, AutomaticPlayPressesPlayJumpsCompletesAndGoesOn) {
    m_content.AddScene("Plays", ParamsObject({{"m_showFpsTool", false}, {"m_isAutoPlay", true}}));
    m_content.AddScene("FromTheCommandLine", ParamsObject({{"m_showFpsTool", false}}));
    for (int scene : {0, 1}) {
        SCOPED_TRACE(scene);
        m_app.reset();
        AppConfig config = m_content.Config(m_folder.Path() / "data");
        config.startScene = scene;
        m_app = std::make_unique<App>(config);
        // The second scene has no m_isAutoPlay, so this flag alone turns automatic play on; it is
        // set before Start so that the scene finds it.
        if (scene == 1) LaunchFlags::Current().autoplay = true;
        // -1 means that the hook was not called; the lower limits below then fail.
        double play = -1, complete = -1, next = -1;
        int jumps = 0;
        // The hooks refer to this round's locals, so each round must set them again before its
        // Start.
        AutoPlayHooks::pressPlay = [&] { play = Time::time(); };
        AutoPlayHooks::jump = [&](int direction) {
            EXPECT_EQ(direction, 1);
            // The jumps come in the same frame as the press of play, and after it, since play must
            // already hold the current time.
            EXPECT_DOUBLE_EQ(Time::time(), play);
            ++jumps;
        };
        AutoPlayHooks::completeLevel = [&] { complete = Time::time(); };
        AutoPlayHooks::pressNext = [&] { next = Time::time(); };
        ASSERT_TRUE(m_app->Start());
        double start = Time::time();
        // The longest allowed course is 2 + 20 + 3 = 25 s, so 30 s covers it with room to spare.
        m_app->RunFor(30);

        // Hooks are called on frame boundaries, so a delay can be off by up to one frame; 1e-6
        // absorbs rounding.
        const double frame = 1.0 / 60.0 + 1e-6;
        EXPECT_GE(play - start, 1.0 - frame);
        EXPECT_LE(play - start, 2.0 + frame);
        EXPECT_GE(jumps, 10);
        EXPECT_LE(jumps, 49);
        EXPECT_GE(complete - play, 10.0 - frame);
        EXPECT_LE(complete - play, 20.0 + frame);
        EXPECT_GE(next - complete, 1.0 - frame);
        EXPECT_LE(next - complete, 3.0 + frame);
    }
}

}  // namespace
}  // namespace vx
