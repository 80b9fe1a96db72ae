// Every shipped level is played through by its recorded solution (presses and swipes of a
// headless script), as `vostrelanix --headless --level N --script content/solutions/levelN.jsonl`
// would, and must end completed: loaded, started, completed once with its parameters, the saved
// level raised, and the figure held on the finish pose holder that the finish created. Each
// level is played at five frame-time settings (1/60, 1/30, 1/60 rounded to 0.0166667, 1/120,
// and 1/60 varying at random by ±30 % each frame): the same swipes give the same result
// whatever the frame rate. A level that brings in a kind of course piece is solved with it.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameMain.h"
#include "app/LaunchOptions.h"
#include "platform/ScratchFolder.h"
#include "support/HeadlessOptions.h"
#include "support/LevelList.h"
#include "support/TraceReader.h"

namespace vx {
namespace {

using Json = nlohmann::json;

const std::filesystem::path c_content = VX_DEFAULT_CONTENT;

Json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return Json::parse(in);
}

std::vector<Json> Events(const std::vector<Json>& trace, const std::string& name) {
    std::vector<Json> out;
    for (const Json& line : trace)
        if (line["kind"] == "event" && line["name"] == name) out.push_back(line);
    return out;
}

Json Param(const Json& event, const std::string& name) {
    for (const Json& pair : event["params"])
        if (pair[0] == name) return pair[1];
    return nullptr;
}

/// The world position of the level's finish trigger, read from its scene file.
Json FinishPosition(const std::string& sceneFile) {
    const Json scene = ReadJson(c_content / "scenes" / sceneFile);
    for (const Json& object : scene["objects"])
        if (object.value("name", "") == "Finish") return object["position"];
    return nullptr;
}

TEST(SolutionsListTest, EveryLevelOfTheSceneListHasASceneFileAndARecordedSolution) {
    const Json scenes = ReadJson(c_content / "scenes" / "index.json")["scenes"];
    ASSERT_GE(test::ShippedLevelCount(), 1);
    for (int level = 0; level <= test::ShippedLevelCount(); ++level) {
        const std::string sceneFile = scenes[static_cast<size_t>(level)];
        EXPECT_TRUE(std::filesystem::exists(c_content / "scenes" / sceneFile)) << sceneFile;
        if (level > 0) {
            EXPECT_TRUE(std::filesystem::exists(c_content / "solutions" /
                                                ("level" + std::to_string(level) + ".jsonl")))
                << "no recorded solution for level " << level;
        }
    }
}

/// The kinds of course piece a level file holds, named as the trace's "piece" lines name them.
std::set<std::string> PieceKinds(const std::string& sceneFile) {
    std::set<std::string> kinds;
    const std::function<void(const Json&)> walk = [&](const Json& object) {
        const std::string tmpl = object.value("template", "");
        if (tmpl.find("Trampoline.json") != std::string::npos || object.value("tag", "") == "Batut")
            kinds.insert("trampoline");
        if (tmpl.find("AirStream.json") != std::string::npos) kinds.insert("stream");
        for (const Json& component : object.value("components", Json::array())) {
            if (component.value("type", "") == "PlatformMoveBetweenPoints") kinds.insert("platform");
            if (component.value("type", "") == "PlatformRotate") kinds.insert("rotor");
        }
        for (const Json& child : object.value("children", Json::array()))
            walk(child);
    };
    for (const Json& object : ReadJson(c_content / "scenes" / sceneFile)["objects"])
        walk(object);
    return kinds;
}

/// The pieces `level` teaches: those no earlier level of the list holds.
std::set<std::string> TaughtPieces(const Json& scenes, int level) {
    std::set<std::string> taught = PieceKinds(scenes[static_cast<size_t>(level)]);
    for (int earlier = 1; earlier < level; ++earlier)
        for (const std::string& kind : PieceKinds(scenes[static_cast<size_t>(earlier)]))
            taught.erase(kind);
    return taught;
}

/// A frame-time setting of a headless run.
struct FrameSetting {
    const char* name;
    double frameTime;
    double jitter;
};
constexpr FrameSetting c_frameSettings[] = {
    {"Frame60th", 1.0 / 60.0, 0.0},         {"Frame30th", 1.0 / 30.0, 0.0},
    {"Frame0_0166667", 0.0166667, 0.0},     {"Frame120th", 1.0 / 120.0, 0.0},
    {"Frame60thJitter30", 1.0 / 60.0, 0.3},
};
constexpr int c_frameSettingCount = static_cast<int>(std::size(c_frameSettings));

class SolutionsTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(SolutionsTest, TheLevelIsCompletedByItsRecordedSolution) {
    const Json scenes = ReadJson(c_content / "scenes" / "index.json")["scenes"];
    const int level = std::get<0>(GetParam());
    const FrameSetting& frames = c_frameSettings[std::get<1>(GetParam())];
    ASSERT_LT(level, static_cast<int>(scenes.size())) << "no scene for level " << level;
    {
        const std::string sceneFile = scenes[static_cast<size_t>(level)];
        const std::string sceneName = sceneFile.substr(0, sceneFile.rfind('.'));
        const auto solution = c_content / "solutions" / ("level" + std::to_string(level) + ".jsonl");
        ASSERT_TRUE(std::filesystem::exists(solution)) << "no recorded solution for " << sceneFile;

        test_support::ScratchFolder folder;
        LaunchOptions options = test_support::HeadlessOptions(c_content, folder.Path());
        options.scriptFile = solution;
        options.level = level;
        options.frameTime = frames.frameTime;
        options.frameJitter = frames.jitter;
        ASSERT_EQ(RunGame(options), 0);
        const std::vector<Json> trace = test_support::ReadTrace(options.traceFile);

        bool loaded = false;
        for (const Json& line : trace)
            if (line["kind"] == "scene_load" && line["index"] == level) loaded = true;
        EXPECT_TRUE(loaded) << "scene " << level << " was not loaded";

        const auto loads = Events(trace, "level_load");
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(Param(loads[0], "level_number"), level);
        ASSERT_EQ(Events(trace, "level_start").size(), 1u);

        const auto completed = Events(trace, "level_completed");
        ASSERT_EQ(completed.size(), 1u) << "the level was not completed exactly once";
        const Json& done = completed[0];
        EXPECT_EQ(Param(done, "is_level_skip"), false);
        EXPECT_EQ(Param(done, "level_number"), level);
        EXPECT_EQ(Param(done, "level_name"), sceneName);
        EXPECT_GE(Param(done, "jumps").get<int>(), 1) << "completed without a single jump";
        // The level's par is the jumps of this solution (tools/gen_pars.py writes it).
        const Json pars =
            ReadJson(c_content / "templates" / "level" / "Pars.json")["object"]["components"][0]["m_pars"];
        ASSERT_GE(pars.size(), static_cast<size_t>(level)) << "no par for level " << level;
        EXPECT_EQ(pars[static_cast<size_t>(level - 1)], Param(done, "jumps"))
            << "the par and the jumps of the recorded solution disagree; run tools/gen_pars.py";
        EXPECT_GE(Param(done, "time_to_win").get<int>(), 0);

        // The landing sound follows landings only: not the figure standing as the level loads,
        // nor the parts that brush the ground as it takes off. A trampoline's throw sounds the
        // same cue and may come soon after a take-off from beside it, so the brushing window
        // checked is the first 0.15 s.
        double lastJump = -1;
        bool started = false;
        for (const Json& line : trace) {
            if (line["kind"] == "event" && line["name"] == "level_start") started = true;
            if (line["kind"] != "sound") continue;
            const double t = line["t"].get<double>();
            if (line["name"] == "Jump") lastJump = t;
            if (line["name"] != "Fall") continue;
            EXPECT_TRUE(started) << "a landing sound before play, at " << t << " s";
            EXPECT_TRUE(lastJump < 0 || t - lastJump >= 0.15)
                << "a landing sound " << t - lastJump << " s after a take-off";
        }

        // The level that brings in a piece is solved with it: its solution rides the first moving
        // platform, bounces on the first trampoline, crosses the first air stream.
        for (const std::string& kind : TaughtPieces(scenes, level)) {
            bool used = false;
            for (const Json& line : trace)
                if (line["kind"] == "piece" && line["piece"] == kind) used = true;
            EXPECT_TRUE(used) << sceneFile << " brings in the " << kind
                              << ", but its solution never meets one";
        }

        // The level after the last one is level 1.
        const int next = level + 1 < static_cast<int>(scenes.size()) ? level + 1 : 1;
        bool raised = false;
        for (const Json& line : trace)
            if (line["kind"] == "save" && line["key"] == "Level" && line["value"] == next) raised = true;
        EXPECT_TRUE(raised) << "the saved level was not raised to " << next;

        // The finish pose holder stands at the finish trigger; once created, the figure is eased
        // into its pose and then held there, so the pelvis ends at the finish.
        const Json finish = FinishPosition(sceneFile);
        ASSERT_TRUE(finish.is_array()) << sceneFile << " has no object named Finish";
        const Json* last = nullptr;
        for (const Json& line : trace)
            if (line["kind"] == "snapshot") last = &line;
        ASSERT_NE(last, nullptr);
        EXPECT_EQ((*last)["state"], "completed");
        EXPECT_NEAR((*last)["pelvis"][0].get<double>(), finish[0].get<double>(), 0.3)
            << "the figure is not on the finish pose holder";
        EXPECT_NEAR((*last)["pelvis"][2].get<double>(), finish[2].get<double>(), 0.3);
    }
}

std::string SolutionName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return "Level" + std::to_string(std::get<0>(info.param)) + "_" +
           c_frameSettings[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, SolutionsTest,
                         ::testing::Combine(::testing::Range(1, test::ShippedLevelCount() + 1),
                                            ::testing::Range(0, c_frameSettingCount)),
                         SolutionName);

}  // namespace
}  // namespace vx
