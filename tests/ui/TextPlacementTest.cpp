// Text never covers the figure, the finish or a button, on any level and phone shape. Each
// shipped level's recorded solution is played headless at 9:16, 9:19.5 and 3:4, and the trace is
// read ten times a second: while a text is up (the level's hint, the message box, the swipe cues),
// its drawn bounds must not overlap the figure's (`figure_view`), the finish gate's
// (`finish_view`) or any button's.
//
// The run brings every kind of text up where a player meets it: the stuck hint in the message
// box while the figure rests before a swipe (it then stays up into the jump), "SWIPE FASTER!" at
// a rest, and "LAND FIRST!" in flight. Nothing of this touches the figure, so the solution plays
// as recorded.

#include <algorithm>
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
#include "ui/StuckHint.h"

namespace vx {
namespace {

using Json = nlohmann::json;

const std::filesystem::path c_content = VX_DEFAULT_CONTENT;

using Shape = test::ViewShape;
constexpr const auto& c_shapes = test::c_viewShapes;

struct Box {
    double x0, y0, x1, y1;
};

Box Read(const Json& view) {
    return {view[0].get<double>(), view[1].get<double>(), view[2].get<double>(), view[3].get<double>()};
}

bool Overlap(const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool OnScreen(const Box& b) {
    return Overlap(b, Box{0, 0, 1, 1});
}

Json Invoke(double t, const char* handler, Json arg = nullptr) {
    Json line = {{"t", t}, {"do", "invoke"}, {"handler", handler}};
    if (!arg.is_null()) line["arg"] = std::move(arg);
    return line;
}

// The level's solution, with the texts a player can meet brought up around each swipe while the
// level is played (until `finish`, seconds).
std::vector<Json> Script(const std::filesystem::path& solution, double finish) {
    std::vector<Json> lines;
    std::ifstream in(solution);
    for (std::string text; std::getline(in, text);)
        if (!text.empty()) lines.push_back(Json::parse(text));
    std::vector<Json> extra;
    bool first = true;
    for (const Json& line : lines) {
        if (line.value("do", "") != "swipe") continue;
        const double t = line.value("t", 0.0);
        // Before the first swipe the level's hint is the text to read.
        if (!first) {
            extra.push_back(Invoke(t - 0.9, "UiToast.Show", StuckHint::c_text));
            extra.push_back(Invoke(t - 0.4, "MenuInGame.ShowSlowCue"));
        }
        extra.push_back(Invoke(t + 0.35, "MenuInGame.ShowAirCue"));
        first = false;
    }
    for (const Json& line : extra)
        if (line["t"].get<double>() < finish) lines.push_back(line);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Json& a, const Json& b) { return a.value("t", 0.0) < b.value("t", 0.0); });
    return lines;
}

class TextPlacementTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(TextPlacementTest, NoTextCoversTheFigureTheFinishOrAButton) {
    const int level = std::get<0>(GetParam());
    const Shape& shape = c_shapes[std::get<1>(GetParam())];
    const auto solution = c_content / "solutions" / ("level" + std::to_string(level) + ".jsonl");
    ASSERT_TRUE(std::filesystem::exists(solution)) << "no recorded solution for level " << level;

    // A first run finds when the level is completed, the second brings the texts up until then.
    std::vector<Json> snapshots;
    double finish = 1e9;
    for (int run = 0; run < 2; ++run) {
        test_support::ScratchFolder folder;
        LaunchOptions options = test_support::HeadlessOptions(c_content, folder.Path());
        options.scriptFile = folder.Path() / "script.jsonl";
        {
            std::ofstream script(options.scriptFile);
            for (const Json& line : Script(solution, run == 0 ? 0.0 : finish))
                script << line.dump() << "\n";
        }
        options.level = level;
        options.screen = std::make_pair(shape.width, shape.height);
        options.snapshotSeconds = 0.1;
        ASSERT_EQ(RunGame(options), 0);
        snapshots = test_support::OfKind(test_support::ReadTrace(options.traceFile), "snapshot");
        for (const Json& s : snapshots)
            if (s["state"] == "completed") {
                finish = std::min(finish, s["t"].get<double>() - 0.1);
                break;
            }
    }

    int shown = 0, covered = 0;
    for (const Json& s : snapshots) {
        if (s["state"] != "playing" || !s.contains("texts")) continue;
        std::vector<std::pair<std::string, Box>> under;
        if (s["figure_view"].is_array()) under.emplace_back("the figure", Read(s["figure_view"]));
        if (s["finish_view"].is_array() && OnScreen(Read(s["finish_view"])))
            under.emplace_back("the finish", Read(s["finish_view"]));
        for (const Json& button : s["buttons"])
            under.emplace_back("the button " + button["name"].get<std::string>(), Read(button["view"]));
        for (const Json& text : s["texts"]) {
            ++shown;
            const Box box = Read(text["view"]);
            for (const auto& [what, area] : under) {
                if (!Overlap(box, area)) continue;
                if (++covered <= 4)
                    ADD_FAILURE() << "at " << s["t"].get<double>() << " s the "
                                  << text["name"].get<std::string>() << " " << text["view"].dump()
                                  << " covers " << what << " "
                                  << "[" << area.x0 << ", " << area.y0 << ", " << area.x1 << ", " << area.y1
                                  << "]";
            }
        }
    }
    EXPECT_GT(shown, 0) << "no text came up";
    EXPECT_EQ(covered, 0) << "times a text covered something, of " << shown << " texts seen";
}

INSTANTIATE_TEST_SUITE_P(EveryLevelAndShape, TextPlacementTest, test::EveryLevelAndShape(),
                         test::LevelAndShapeName);

}  // namespace
}  // namespace vx
