// No resting place of a course is a trap: from each place where the random casual player's
// attempts came to rest without gaining ground (recorded by tools/random_player.py --fixtures in
// tests/fixtures/escape_places.json, as the swipes that lead there), at least one of a few
// forward swipes, 45 to 135 degrees, at once or after a wait of one or two seconds (for a ferry
// or a lift), gets the figure out within two swipes: it comes to rest
// further toward the finish than that attempt had ever stood, or finishes.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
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
const std::filesystem::path c_places = std::filesystem::path(VX_TEST_FIXTURES) / "escape_places.json";
constexpr double c_rest = 1.5;    // seconds on the ground before the player swipes again
constexpr double c_gain = 0.5;    // metres beyond the attempt's best that count as out
constexpr double c_settle = 6.0;  // seconds played after the last swipe
const double c_angles[] = {45, 70, 90, 110, 135};
const double c_waits[] = {0.0, 1.0, 2.0};  // seconds after the figure came to rest

struct Attempt {
    std::vector<Json> snapshots;
    bool completed = false;
};

Json Swipe(double t, double degrees, int direction) {
    const double a = (direction > 0 ? degrees : 180.0 - degrees) * M_PI / 180.0;
    return {{"t", t},
            {"do", "swipe"},
            {"from", {500, 800}},
            {"delta", {300 * std::cos(a), 300 * std::sin(a)}},
            {"seconds", 0.12}};
}

Attempt Play(int level, int seed, const std::vector<Json>& swipes, double until) {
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
    options.seed = static_cast<uint64_t>(seed);
    EXPECT_EQ(RunGame(options), 0);
    Attempt run;
    for (const Json& line : test_support::ReadTrace(options.traceFile)) {
        if (line["kind"] == "snapshot") run.snapshots.push_back(line);
        if (line["kind"] == "event" && line["name"] == "level_completed") run.completed = true;
    }
    return run;
}

/// The first moment after `after` at which the figure has stood on the ground for c_rest seconds.
std::optional<double> NextRest(const Attempt& run, double after) {
    std::optional<double> since;
    for (const Json& s : run.snapshots) {
        const double t = s["t"].get<double>();
        if (t < after - 1e-6) continue;
        if (s["state"] == "playing" && s["grounded"].get<bool>()) {
            if (!since) since = t;
            if (t - *since >= c_rest - 1e-6) return t;
        } else {
            since.reset();
        }
    }
    return std::nullopt;
}

double Forward(const Json& snapshot, int direction) {
    return -direction * snapshot["pelvis"][0].get<double>();
}

int Direction(int level) {
    std::ifstream in(c_content / "scenes" / "index.json");
    const std::string scene = Json::parse(in)["scenes"][static_cast<size_t>(level)];
    std::ifstream file(c_content / "scenes" / scene);
    const Json doc = Json::parse(file);
    for (const Json& object : doc["objects"])
        if (object.value("name", "") == "Finish") return object["position"][0].get<double>() < 0 ? 1 : -1;
    ADD_FAILURE() << scene << " has no object named Finish";
    return 1;
}

std::vector<Json> PlacesOf(int level) {
    std::ifstream in(c_places);
    const Json doc = Json::parse(in);
    std::vector<Json> out;
    for (const Json& place : doc["places"])
        if (place["level"] == level) out.push_back(place);
    return out;
}

/// Levels whose resting places are known still to hold the figure, until they are mended.
std::set<int> OpenLevels() {
    std::ifstream in(c_places);
    const Json doc = Json::parse(in);
    std::set<int> out;
    if (doc.contains("open"))
        for (const Json& level : doc["open"]["levels"])
            out.insert(level.get<int>());
    return out;
}

class EscapeTest : public ::testing::TestWithParam<int> {};

TEST_P(EscapeTest, FromEveryRestingPlaceAForwardSwipeGetsOutWithinTwoSwipes) {
    const int level = GetParam();
    const std::vector<Json> places = PlacesOf(level);
    if (OpenLevels().count(level))
        GTEST_SKIP() << "level " << level
                     << " still has a resting place that holds the figure (listed as open in "
                     << c_places.filename() << ")";
    if (places.empty()) GTEST_SKIP() << "no attempt of the random player rested long on level " << level;
    const int direction = Direction(level);
    for (const Json& place : places) {
        const int seed = place["seed"].get<int>();
        SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed) + ", resting at " +
                     std::to_string(place["rest_at"].get<double>()) + " s");
        const std::vector<Json> prefix = place["swipes"].get<std::vector<Json>>();
        const double restAt = place["rest_at"].get<double>();
        const Attempt before = Play(level, seed, prefix, restAt + 10.0);
        const std::optional<double> rest = NextRest(before, restAt);
        ASSERT_TRUE(rest)
            << "the recorded swipes no longer bring the figure to rest; record the places "
               "again (tools/random_player.py 1-N --fixtures tests/fixtures/escape_places.json)";
        double best = -1e9;
        // The furthest the figure had stood, grounded in two snapshots running: a flight over a
        // gap that ends in the safety net's catch is no ground gained, nor is the far block's face
        // or a turning plank brushed on the way down into the gap.
        for (size_t i = 1; i < before.snapshots.size(); ++i) {
            const Json& s = before.snapshots[i];
            const Json& previous = before.snapshots[i - 1];
            if (s["t"].get<double>() <= *rest + 1e-6 && s["grounded"].get<bool>() &&
                previous["grounded"].get<bool>())
                best = std::max(best, std::min(Forward(s, direction), Forward(previous, direction)));
        }
        const auto out = [&](const Attempt& run) {
            return run.completed || Forward(run.snapshots.back(), direction) >= best + c_gain;
        };

        // A player may also wait a moment for a ferry or a lift before the swipe.
        bool escaped = false;
        std::string tried;
        for (double wait : c_waits) {
            for (double first : c_angles) {
                std::vector<Json> swipes = prefix;
                swipes.push_back(Swipe(*rest + wait, first, direction));
                const Attempt one = Play(level, seed, swipes, *rest + wait + c_settle);
                if (out(one)) {
                    escaped = true;
                    break;
                }
                const Attempt longer = Play(level, seed, swipes, *rest + wait + c_rest + 10.0);
                const std::optional<double> again = NextRest(longer, *rest + wait + 0.25);
                if (!again) continue;
                for (double second : c_angles) {
                    std::vector<Json> two = swipes;
                    two.push_back(Swipe(*again, second, direction));
                    if (out(Play(level, seed, two, *again + c_settle))) {
                        escaped = true;
                        break;
                    }
                }
                if (escaped) break;
            }
            if (escaped) break;
            tried += " " + std::to_string(static_cast<int>(wait)) + " s";
        }
        EXPECT_TRUE(escaped)
            << "no forward swipe and no pair of them gets out of the resting place; first swipes "
            << "tried:" << tried << "; the figure rests at x "
            << before.snapshots.back()["pelvis"][0].get<double>() << ", y "
            << before.snapshots.back()["pelvis"][1].get<double>();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, EscapeTest, ::testing::Range(1, test::ShippedLevelCount() + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace vx
