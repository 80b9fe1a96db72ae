// The level intro on a shipped long level, played headless: entering the level shows its finish
// first and the camera comes back to the figure by itself; a restart of the level does not show
// it again.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameMain.h"
#include "app/LaunchOptions.h"
#include "platform/ScratchFolder.h"
#include "support/HeadlessOptions.h"
#include "support/TraceReader.h"

namespace vx {
namespace {

using Json = nlohmann::json;

TEST(LevelIntroTest, EnteringALongLevelShowsTheFinishFirstAndARestartDoesNot) {
    // Level 26: the figure starts at x = 0, the finish gate stands at x = -48.
    test_support::ScratchFolder folder;
    LaunchOptions options = test_support::HeadlessOptions(VX_DEFAULT_CONTENT, folder.Path());
    options.level = 26;
    options.scriptFile = folder.Path() / "script.jsonl";
    std::ofstream(options.scriptFile) << R"({"t": 3.2, "do": "press", "handler": "OnClickPlay"})"
                                         "\n"
                                      << R"({"t": 3.6, "do": "press", "handler": "OnClickRestart"})"
                                         "\n"
                                      << R"({"t": 7.0, "do": "quit"})"
                                         "\n";
    ASSERT_EQ(RunGame(options), 0);

    std::vector<Json> runs[2];
    int loads = 0;
    for (const Json& line : test_support::ReadTrace(options.traceFile)) {
        if (line["kind"] == "scene_load" && line["index"] == 26) ++loads;
        if (line["kind"] == "snapshot" && loads > 0) runs[loads - 1].push_back(line);
    }
    ASSERT_EQ(loads, 2) << "entered, then restarted";
    auto cameraX = [](const Json& snapshot) { return snapshot["camera"][0].get<double>(); };
    auto pelvisX = [](const Json& snapshot) { return snapshot["pelvis"][0].get<double>(); };
    // Where the follow rests beside the figure: ten times the offset's X with the default
    // preset's 0.03 per step twice over.
    Json camera;
    std::ifstream(std::filesystem::path(VX_DEFAULT_CONTENT) / "templates" / "Camera.json") >> camera;
    double offsetX = 0;
    for (const Json& component : camera["object"]["components"])
        if (component["type"] == "CameraController") offsetX = component["m_cameraOffset"][0].get<double>();
    const double beside = 10 * (offsetX + 2 * 0.03);

    ASSERT_GE(runs[0].size(), 6u);
    EXPECT_LT(cameraX(runs[0][0]), -40) << "the first view is of the finish";
    EXPECT_NEAR(cameraX(runs[0][5]), pelvisX(runs[0][5]) + beside, 0.05) << "by 2.5 s back on the figure";

    ASSERT_FALSE(runs[1].empty());
    for (const Json& snapshot : runs[1])
        EXPECT_NEAR(cameraX(snapshot), pelvisX(snapshot) + beside, 0.5) << "at " << snapshot["t"];
}

}  // namespace
}  // namespace vx
