// Every shipped course keeps its figure: a seeded random player who swipes toward the finish,
// a few dozen attempts per level, never leaves the figure below the course for more than two
// seconds; a first swipe backward on level 1 stays on the course.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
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
/// No course has a floor this low: a pelvis under it has fallen off (the safety net's height).
constexpr double c_belowCourse = -3.0;
constexpr int c_attempts = 24;
constexpr double c_playSeconds = 8.0;

Json Swipe(double t, double degrees) {
    const double a = degrees * M_PI / 180.0;
    return {{"t", t},
            {"do", "swipe"},
            {"from", {300, 700}},
            {"delta", {320 * std::cos(a), 320 * std::sin(a)}},
            {"seconds", 0.12}};
}

/// Plays `swipes` after the play button on `level`; returns the trace.
std::vector<Json> Play(int level, const std::vector<Json>& swipes, double until, uint64_t seed,
                       double frameTime = 1.0 / 60.0) {
    test_support::ScratchFolder folder;
    {
        std::ofstream script(folder.Path() / "script.jsonl");
        script << Json{{"t", 1.0}, {"do", "press"}, {"handler", "OnClickPlay"}}.dump() << "\n";
        for (const Json& line : swipes)
            script << line.dump() << "\n";
        script << Json{{"t", until}, {"do", "quit"}}.dump() << "\n";
    }
    LaunchOptions options = test_support::HeadlessOptions(c_content, folder.Path());
    options.scriptFile = folder.Path() / "script.jsonl";
    options.level = level;
    options.seed = seed;
    options.frameTime = frameTime;
    EXPECT_EQ(RunGame(options), 0);
    return test_support::ReadTrace(options.traceFile);
}

/// The longest stretch of game time the pelvis spent below the course, seen in the snapshots.
double LongestTimeBelow(const std::vector<Json>& trace) {
    double longest = 0, since = -1;
    for (const Json& line : trace) {
        if (line["kind"] != "snapshot") continue;
        const double t = line["t"].get<double>();
        if (line["pelvis"][1].get<double>() < c_belowCourse) {
            if (since < 0) since = t;
            longest = std::max(longest, t - since);
        } else {
            since = -1;
        }
    }
    return longest;
}

class CourseSafetyTest : public ::testing::TestWithParam<int> {};

TEST_P(CourseSafetyTest, ARandomForwardSwipingPlayerNeverStaysBelowTheCourse) {
    const int level = GetParam();
    for (int attempt = 0; attempt < c_attempts; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        std::mt19937 random(static_cast<uint32_t>(level * 1000 + attempt));
        std::uniform_real_distribution<double> gap(0.5, 2.0), angle(10.0, 85.0);
        std::vector<Json> swipes;
        for (double t = 1.5 + gap(random); t < 1.0 + c_playSeconds; t += gap(random))
            swipes.push_back(Swipe(t, angle(random)));
        // One frame per physics step: the same simulation for less work.
        const std::vector<Json> trace = Play(level, swipes, 1.5 + c_playSeconds, attempt + 1, 0.02);
        EXPECT_LE(LongestTimeBelow(trace), 2.0)
            << "level " << level << ": the figure stayed below the course";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, CourseSafetyTest, ::testing::Range(1, test::ShippedLevelCount() + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(CourseSafetyLevelOneTest, AFirstSwipeBackwardStaysOnTheCourse) {
    for (double degrees : {160.0, 135.0, 100.0}) {
        SCOPED_TRACE("swipe at " + std::to_string(degrees) + " degrees");
        const std::vector<Json> trace = Play(1, {Swipe(2.0, degrees)}, 7.0, 1);
        for (const Json& line : trace) {
            EXPECT_FALSE(line["kind"] == "log" &&
                         line["text"].get<std::string>().find("fell below") != std::string::npos)
                << "the safety net had to catch it";
            if (line["kind"] != "snapshot") continue;
            EXPECT_GT(line["pelvis"][1].get<double>(), -0.5) << "at t " << line["t"];
            EXPECT_LT(line["pelvis"][0].get<double>(), 5.0)
                << "past the wall behind the start, at t " << line["t"];
        }
    }
}

}  // namespace
}  // namespace vx
