// The script's screenshot line and the draw-call lines of the render module, with a renderer
// that stands in for the window's (it draws, and records what it was asked to do).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/HeadlessScript.h"
#include "engine/Log.h"
#include "engine/TestGame.h"
#include "engine/Time.h"
#include "engine/render/RenderModule.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

using nlohmann::json;
using test_support::TestGame;
using test_support::TestScene;

// Appends one line per call to a list that belongs to the test, so the order of drawing and
// picture writing can be read back as text, such as "render 5" followed by "shot menu.png 5". The
// frame number is taken at the moment of the call, which ties a picture to its frame.
class RecordingRenderer final : public Renderer {
public:
    explicit RecordingRenderer(std::vector<std::string>* calls, bool failWrites = false)
        : m_calls(calls), m_failWrites(failWrites) {}
    void Render(const RenderFrame&, const std::vector<RenderOverlay>&) override {
        m_calls->push_back("render " + std::to_string(Time::frameCount()));
    }
    // Creates no file in either case. With failWrites set the attempt is still recorded, then a
    // reason is stored and false returned; the reason ends up in the module's error line.
    bool WriteScreenshot(const std::filesystem::path& file, std::string* error) override {
        m_calls->push_back("shot " + file.string() + " " + std::to_string(Time::frameCount()));
        if (m_failWrites) *error = "the disk is full";
        return !m_failWrites;
    }
    // Claims to draw although Render only notes the call. The tests that expect a picture or
    // draw-call figures use this renderer; those that expect a warning or silence give the module
    // none.
    bool draws() const override { return true; }

private:
    std::vector<std::string>* m_calls;
    bool m_failWrites;
};

json Box(const std::string& name, float x) {
    return json{{"name", name},
                {"position", {x, 0, 0}},
                {"components", {{{"type", "MeshRenderer"}, {"mesh", "box"}}}}};
}
json Sphere(const std::string& name) {
    return json{{"name", name}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "sphere"}}}}};
}
// Stands at z = 10 and is turned by 180 degrees to look along -Z, so that objects around the
// origin are in front of it.
json CameraObject() {
    return json{{"name", "Camera"},
                {"position", {0, 1, 10}},
                {"rotation", {0, 180, 0}},
                {"components", {{{"type", "Camera"}}}}};
}

// Compares whole lines, not parts of them, so an expected text must be complete.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(RenderModuleScreenshotTest, TheLineWritesThePictureOfItsFrameOnceThatFrameIsDrawn) {
    TestGame game;
    std::vector<std::string> calls;
    game.app().AddModule(std::make_unique<RenderModule>(std::make_unique<RecordingRenderer>(&calls)));
    game.app().script().Append(json{{"t", 0.1}, {"do", "screenshot"}, {"file", "menu.png"}});
    LogCapture::StartRecording();
    game.Start();
    game.Frames(12, 0.02);  // frame 5 reaches 0.1 s
    auto shot = std::find(calls.begin(), calls.end(), "shot menu.png 5");
    ASSERT_NE(shot, calls.end());
    EXPECT_EQ(*(shot - 1), "render 5");  // after the frame is drawn, before the next one
    // The 12 frames run to 0.24 s, well past the line's time, so a line that fired again would be
    // counted here.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("shot", 0) == 0; }),
              1);
    EXPECT_TRUE(Has(LogCapture::Recorded(), "Screenshot written to menu.png"));
    LogCapture::StopRecording();
    EXPECT_FALSE(game.app().Failed());
}

// Three runs, each in its own block so that one game is gone before the next is made: no renderer,
// a line that cannot be carried out, and a renderer whose write fails. Only the first may end
// without failure.
TEST(RenderModuleScreenshotTest, WithoutAWindowTheLineWritesNothingAndABrokenLineOrWriteFailsTheRun) {
    {
        // Headless: the same script plays on, with a warning.
        TestGame game;
        game.app().AddModule(std::make_unique<RenderModule>());
        game.app().script().Append(json{{"t", 0.0}, {"do", "screenshot"}, {"file", "menu.png"}});
        LogCapture::StartRecording();
        game.Start();
        game.Frames(3);
        EXPECT_TRUE(Has(LogCapture::Recorded(),
                        "screenshot: a run without a window has no picture; menu.png is not written"));
        LogCapture::StopRecording();
        // A picture that cannot exist is worth a warning only, so one script serves runs with and
        // without a window.
        EXPECT_FALSE(game.app().Failed());
        EXPECT_FALSE(std::filesystem::exists("menu.png"));
    }
    {
        TestGame game;
        std::vector<std::string> calls;
        game.app().AddModule(std::make_unique<RenderModule>(std::make_unique<RecordingRenderer>(&calls)));
        game.app().script().Append(json{{"t", 0.0}, {"do", "screenshot"}, {"file", ""}});
        // Announced before Start, because the line is due at 0.0 s and its error can come as soon
        // as frames run.
        test_support::ExpectErrorLog("screenshot: needs \"file\"");
        game.Start();
        game.Frames(2);
        EXPECT_TRUE(game.app().Failed());
    }
    {
        TestGame game;
        std::vector<std::string> calls;
        game.app().AddModule(
            std::make_unique<RenderModule>(std::make_unique<RecordingRenderer>(&calls, true)));
        // The words after the colon are the reason RecordingRenderer gives, passed on unchanged.
        test_support::ExpectErrorLog("The screenshot was not written: the disk is full");
        game.app().script().Append(json{{"t", 0.0}, {"do", "screenshot"}, {"file", "menu.png"}});
        LogCapture::StartRecording();
        game.Start();
        game.Frames(2);
        EXPECT_TRUE(game.app().Failed());
        EXPECT_TRUE(Has(LogCapture::Recorded(), "The screenshot was not written: the disk is full"));
        LogCapture::StopRecording();
    }
}

// Two scenes with different contents show that the figures are kept per scene: Course gets its
// line when Empty replaces it, Empty when the game shuts down. The expected lines are built from
// drawCalls() read between frames, so the test does not depend on how many calls a batch takes.
TEST(RenderModuleScreenshotTest, EachSceneLogsItsDrawCallsPerFrameWhenItGoesAndWhenTheRunEnds) {
    TestGame game(
        {TestScene{"Course", {{"objects", json::array({CameraObject(), Box("Step", 0), Sphere("Coin")})}}},
         TestScene{"Empty", {{"objects", json::array({CameraObject()})}}}});
    std::vector<std::string> calls;
    auto* render =
        game.app().AddModule(std::make_unique<RenderModule>(std::make_unique<RecordingRenderer>(&calls)));
    LogCapture::StartRecording();
    game.Start();
    game.Frames(3);
    const int withCoin = render->drawCalls();
    // Changes the number in the middle of the scene so that min, avg and max differ; with equal
    // values a mix-up between them would go unseen.
    game.world().Find("Coin")->SetActive(false);
    game.Frame();
    const int withoutCoin = render->drawCalls();
    ASSERT_LT(withoutCoin, withCoin);  // the sphere's batch is gone
    // The load takes effect only after the next frame, so that frame still counts for Course: 3
    // frames with the coin and 2 without make its 5.
    game.app().LoadScene(1);
    game.Frame();  // drawn, then the scene goes
    game.Frames(2);
    const int empty = render->drawCalls();
    // No other scene follows Empty, so its line is written here and the log must be read
    // afterwards.
    game.app().Shutdown();

    char avg[32];
    // Weighted by frames and given one decimal as in the log: with 4 calls and then 3, (3 * 4 + 2
    // * 3) / 5 is printed as 3.6.
    std::snprintf(avg, sizeof avg, "%.1f", (3.0 * withCoin + 2.0 * withoutCoin) / 5.0);
    std::vector<std::string> lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    EXPECT_TRUE(Has(lines, "Draw calls per frame in scene 'Course': min " + std::to_string(withoutCoin) +
                               ", avg " + avg + ", max " + std::to_string(withCoin) + " over 5 frames"));
    // Both frames of Empty draw the same, so one number serves for all three figures and the
    // average ends in .0.
    EXPECT_TRUE(Has(lines, "Draw calls per frame in scene 'Empty': min " + std::to_string(empty) + ", avg " +
                               std::to_string(empty) + ".0, max " + std::to_string(empty) +
                               " over 2 frames"));

    // The null renderer of headless runs and tests keeps quiet.
    TestGame headless;
    headless.app().AddModule(std::make_unique<RenderModule>());
    // This recording has to begin empty: the lines of the game above start with the very words
    // that must not appear here.
    LogCapture::StartRecording();
    headless.Start();
    headless.Frames(3);
    // Shutdown is where the last scene's line would be written, so silence is only proved after
    // it.
    headless.app().Shutdown();
    lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.rfind("Draw calls per frame", 0) == 0; }));
}

}  // namespace
}  // namespace vx
