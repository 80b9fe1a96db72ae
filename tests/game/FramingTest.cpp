// How the follow camera frames the figure on the phone shapes players hold: every shipped level's
// recorded solution is played headless at 9:16, 9:19.5 and 3:4, and the trace's `figure_view`
// (the figure's bounds in the picture, 0 to 1, origin bottom left) is read ten times a second.
//   - In play the whole figure stays in the picture with a margin, in flight too.
//   - Where it rests, it stands in the trailing third: about a third of the way in from the side
//     it came from (the left after a jump along the course, the right after one back).
//   - Upright, before play, it is at least a tenth of the picture high and stands in the
//     trailing third too (the ragdoll crumples once released, so rests measure less height).

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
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
#include "support/ViewShapes.h"

namespace vx {
namespace {

using Json = nlohmann::json;

const std::filesystem::path c_content = VX_DEFAULT_CONTENT;

using Shape = test::ViewShape;
constexpr const auto& c_shapes = test::c_viewShapes;

/// Room kept between the figure and every edge of the picture, as a share of the picture.
constexpr double c_margin = 0.03;
/// Where the middle of a resting figure may stand, from the side it came from.
constexpr double c_trailingFrom = 0.25, c_trailingTo = 0.45;
/// Seconds after the play button before the camera must frame the figure: the level intro's
/// camera blends onto the figure in half a second.
constexpr double c_settleSeconds = 0.6;

struct Played {
    std::vector<Json> snapshots;
    int exitCode = -1;
};

Played Play(int level, const Shape& shape, const std::filesystem::path& script) {
    test_support::ScratchFolder folder;
    LaunchOptions options = test_support::HeadlessOptions(c_content, folder.Path());
    options.scriptFile = script;
    options.level = level;
    options.screen = std::make_pair(shape.width, shape.height);
    options.snapshotSeconds = 0.1;
    Played run;
    run.exitCode = RunGame(options);
    run.snapshots = test_support::OfKind(test_support::ReadTrace(options.traceFile), "snapshot");
    return run;
}

/// The times of the script's swipes and whether each went back against the course (toward the
/// left of the picture).
std::vector<std::pair<double, bool>> Swipes(const std::filesystem::path& script) {
    std::vector<std::pair<double, bool>> out;
    std::ifstream in(script);
    for (std::string text; std::getline(in, text);) {
        if (text.empty()) continue;
        const Json line = Json::parse(text);
        if (line.value("do", "") == "swipe")
            out.emplace_back(line.value("t", 0.0), line["delta"][0].get<double>() < 0);
    }
    return out;
}

std::string Describe(const Json& snapshot) {
    std::ostringstream text;
    text << "at " << snapshot["t"].get<double>() << " s: figure_view " << snapshot["figure_view"].dump()
         << ", pelvis " << snapshot["pelvis"].dump();
    return text.str();
}

class FramingTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(FramingTest, TheFigureStaysWholeInViewAndRestsInTheTrailingThird) {
    const int level = std::get<0>(GetParam());
    const Shape& shape = c_shapes[std::get<1>(GetParam())];
    const auto solution = c_content / "solutions" / ("level" + std::to_string(level) + ".jsonl");
    ASSERT_TRUE(std::filesystem::exists(solution)) << "no recorded solution for level " << level;
    const Played run = Play(level, shape, solution);
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::pair<double, bool>> swipes = Swipes(solution);

    double play = -1;
    for (const Json& s : run.snapshots)
        if (play < 0 && s["state"] == "playing") play = s["t"].get<double>();
    ASSERT_GE(play, 0) << "the level was never played";

    std::vector<const Json*> played;
    for (const Json& s : run.snapshots)
        if (s["state"] == "playing" && s["t"].get<double>() >= play + c_settleSeconds) played.push_back(&s);
    ASSERT_GT(played.size(), 10u);

    int cut = 0, misplaced = 0, rests = 0;
    for (size_t i = 0; i < played.size(); ++i) {
        const Json& s = *played[i];
        ASSERT_TRUE(s["figure_view"].is_array()) << Describe(s);
        const double x0 = s["figure_view"][0], y0 = s["figure_view"][1];
        const double x1 = s["figure_view"][2], y1 = s["figure_view"][3];
        const bool whole = x0 >= c_margin && y0 >= c_margin && x1 <= 1 - c_margin && y1 <= 1 - c_margin;
        if (!whole && ++cut <= 3)
            ADD_FAILURE() << "the figure is not whole in view with a margin " << Describe(s);

        // A rest: on the ground, and the pelvis has moved less than 5 cm in the last half second.
        const double t = s["t"].get<double>();
        if (!s["grounded"].get<bool>()) continue;
        bool still = false;
        for (size_t j = i; j-- > 0;) {
            const Json& e = *played[j];
            if (t - e["t"].get<double>() > 0.5 + 1e-6) break;
            double d2 = 0;
            for (int k = 0; k < 3; ++k)
                d2 += std::pow(e["pelvis"][k].get<double>() - s["pelvis"][k].get<double>(), 2);
            if (d2 >= 0.05 * 0.05) {
                still = false;
                break;
            }
            still = t - e["t"].get<double>() >= 0.45;
        }
        if (!still) continue;
        ++rests;
        bool cameBack = false;
        for (const auto& [when, back] : swipes)
            if (when < t) cameBack = back;
        const double middle = 0.5 * (x0 + x1);
        const double fromBehind = cameBack ? 1 - middle : middle;
        if ((fromBehind < c_trailingFrom || fromBehind > c_trailingTo) && ++misplaced <= 3)
            ADD_FAILURE() << "a resting figure is not in the trailing third (" << fromBehind
                          << " from the side it came from) " << Describe(s);
    }
    EXPECT_EQ(cut, 0) << "snapshots with the figure cut off or at the edge, of " << played.size();
    EXPECT_EQ(misplaced, 0) << "rests out of the trailing third, of " << rests;
}

TEST_P(FramingTest, TheUprightFigureIsATenthOfTheViewHighInTheTrailingThird) {
    const int level = std::get<0>(GetParam());
    const Shape& shape = c_shapes[std::get<1>(GetParam())];
    // Before play the figure stands in its start pose; the intro is over after about 5 s.
    test_support::ScratchFolder scriptFolder;
    const auto script = scriptFolder.Path() / "wait.jsonl";
    std::ofstream(script) << R"({"t": 7.0, "do": "quit"})"
                          << "\n";
    const Played run = Play(level, shape, script);
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.snapshots.empty());
    const Json& last = run.snapshots.back();
    ASSERT_EQ(last["state"], "waiting");
    ASSERT_TRUE(last["figure_view"].is_array()) << Describe(last);
    const double x0 = last["figure_view"][0], y0 = last["figure_view"][1];
    const double x1 = last["figure_view"][2], y1 = last["figure_view"][3];
    EXPECT_GE(y1 - y0, 0.1) << Describe(last);
    EXPECT_GE(0.5 * (x0 + x1), c_trailingFrom) << Describe(last);
    EXPECT_LE(0.5 * (x0 + x1), c_trailingTo) << Describe(last);
}

INSTANTIATE_TEST_SUITE_P(EveryLevelAndShape, FramingTest, test::EveryLevelAndShape(),
                         test::LevelAndShapeName);

}  // namespace
}  // namespace vx
