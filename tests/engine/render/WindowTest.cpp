// The game in its window under a display (a virtual one on build machines): skipped when the
// machine has none.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/render/Texture.h"
#include "platform/ScratchFolder.h"
#include "support/GameProcess.h"

namespace vx {
namespace {

using test_support::ScratchFolder;
using Process = test_support::GameProcess;

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    return x11 && *x11;
}

// Runs the game binary; `withoutDisplay` takes the display variables out of its environment.
// No sound card on build machines: OpenAL discards its output.
Process RunGame(const ScratchFolder& folder, std::vector<std::string> args, bool withoutDisplay = false) {
    return test_support::RunGameBinary(
        folder.Path(), std::move(args), {"ALSOFT_DRIVERS=null"},
        withoutDisplay ? std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY"} : std::vector<std::string>{});
}

// The renderer's course (tests/fixtures/render) with the shipped figures beside it.
std::filesystem::path CourseContent(const ScratchFolder& folder) {
    auto content = folder.Path() / "content";
    std::filesystem::copy(std::filesystem::path(VX_TEST_FIXTURES) / "render", content,
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(std::filesystem::path(VX_DEFAULT_CONTENT) / "figures", content / "figures",
                          std::filesystem::copy_options::recursive);
    return content;
}

// Without a script or a time limit the picture is what the run is for: it ends after it, with
// exit code 0, instead of staying open (the run's own limit of the helper would kill it).
TEST(WindowTest, AScreenshotRunWithoutAScriptEndsAfterThePicture) {
    if (!HasDisplay()) GTEST_SKIP() << "no display (test.sh starts a virtual one)";
    ScratchFolder folder;
    auto content = CourseContent(folder);
    auto shot = folder.Path() / "shot.png";
    Process p =
        RunGame(folder, {"--content", content.string(), "--data-dir", (folder.Path() / "data").string(),
                         "--screenshot", shot.string(), "--after-seconds", "0.2"});
    EXPECT_EQ(p.exitCode, 0) << p.out << p.err;
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST(WindowTest, ScreenshotOfTheWindowHasItsSizeAndShowsTheScene) {
    if (!HasDisplay()) GTEST_SKIP() << "no display (test.sh starts a virtual one)";
    ScratchFolder folder;
    auto content = CourseContent(folder);
    auto shot = folder.Path() / "shots" / "course.png";
    auto trace = folder.Path() / "trace.jsonl";
    Process p = RunGame(folder, {"--content", content.string(), "--data-dir",
                                 (folder.Path() / "data").string(), "--screenshot", shot.string(),
                                 "--after-seconds", "1.5", "--max-seconds", "2", "--trace", trace.string()});
    ASSERT_EQ(p.exitCode, 0) << p.out << p.err;
    ASSERT_TRUE(std::filesystem::exists(shot)) << p.out << p.err;
    EXPECT_FALSE(std::filesystem::exists(shot.string() + ".partial"));

    std::string error;
    auto picture = Texture::Load(shot.string(), &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width(), 540);  // the app settings' window
    EXPECT_EQ(picture->height(), 960);
    // Sky, ground, steps and figures: many colours, not one flat clear colour.
    std::set<uint32_t> colours;
    const auto& px = picture->pixels();
    for (size_t i = 0; i + 3 < px.size(); i += 4 * 97)
        colours.insert(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
    EXPECT_GT(colours.size(), 20u);
    // Top of the picture (last rows, read bottom to top) is sky: more blue than red.
    size_t top = (static_cast<size_t>(picture->height() - 10) * picture->width() + picture->width() / 2) * 4;
    EXPECT_GT(px[top + 2], px[top]);

    // The trace works with the window as it does headless.
    std::ifstream in(trace);
    std::string first;
    std::getline(in, first);
    EXPECT_NE(first.find("scene_load"), std::string::npos) << first;
}

TEST(WindowTest, AScriptPlaysInTheWindowItsQuitEndsTheRunAndAFailingLineFailsIt) {
    if (!HasDisplay()) GTEST_SKIP() << "no display (test.sh starts a virtual one)";
    ScratchFolder folder;
    auto content = CourseContent(folder);
    auto run = [&](const std::string& line, double* lastTime, std::string* lastText) {
        auto script = folder.Path() / "script.jsonl";
        std::ofstream(script) << line << "\n";
        auto trace = folder.Path() / "trace.jsonl";
        Process p =
            RunGame(folder, {"--content", content.string(), "--data-dir", (folder.Path() / "data").string(),
                             "--script", script.string(), "--trace", trace.string(), "--max-seconds", "20"});
        std::ifstream in(trace);
        std::string text;
        while (std::getline(in, text)) {
            if (text.empty()) continue;
            auto entry = nlohmann::json::parse(text);
            *lastTime = entry["t"].get<double>();
            *lastText = entry.value("text", "");
        }
        return p;
    };
    double t = -1;
    std::string text;
    Process quit = run(R"({"t": 0.5, "do": "quit"})", &t, &text);
    EXPECT_EQ(quit.exitCode, 0) << quit.out << quit.err;
    EXPECT_LT(t, 1.0);  // nothing happened after the quit line, long before --max-seconds

    Process failed = run(R"({"t": 0.3, "do": "invoke", "handler": "NoSuchType.Go"})", &t, &text);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_GE(t, 0.3 - 1e-9);  // acted at its time, in the window's game time
    EXPECT_NE(text.find("NoSuchType"), std::string::npos) << text;
}

TEST(WindowTest, WithoutADisplayTheGameSaysSoAndPointsToHeadless) {
    ScratchFolder folder;
    Process p =
        RunGame(folder, {"--data-dir", (folder.Path() / "data").string(), "--max-seconds", "1"}, true);
    EXPECT_EQ(p.exitCode, 1);
    EXPECT_NE(p.err.find("display"), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("--headless"), std::string::npos) << p.err;
}

}  // namespace
}  // namespace vx
