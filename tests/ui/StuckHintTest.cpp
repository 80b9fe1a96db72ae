// The stuck hint on level 1, played headless: a figure that stands still after play is told once,
// about eight seconds in and not before; one that keeps getting along the course is never told.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameMain.h"
#include "app/LaunchOptions.h"
#include "platform/ScratchFolder.h"
#include "support/HeadlessOptions.h"
#include "support/TraceReader.h"
#include "ui/StuckHint.h"

namespace vx {
namespace {

using Json = nlohmann::json;
const std::filesystem::path c_content = VX_DEFAULT_CONTENT;

/// Game times at which the stuck line was said in a headless run of level 1 with `script`.
std::vector<double> SaidAt(const std::string& script) {
    test_support::ScratchFolder folder;
    const auto file = folder.Path() / "script.jsonl";
    std::ofstream(file) << script;
    LaunchOptions options = test_support::HeadlessOptions(c_content, folder.Path());
    options.scriptFile = file;
    options.level = 1;
    EXPECT_EQ(RunGame(options), 0);
    std::vector<double> said;
    for (const Json& line : test_support::ReadTrace(options.traceFile))
        if (line["kind"] == "log" && line["text"] == std::string("Hint: ") + StuckHint::c_text)
            said.push_back(line["t"].get<double>());
    return said;
}

std::string Solution() {
    std::ifstream in(c_content / "solutions" / "level1.jsonl");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StuckHintTest, AFigureThatStandsStillIsToldOnceAboutEightSecondsIntoPlay) {
    const auto said = SaidAt(R"({"t": 1.0, "do": "press", "handler": "OnClickPlay"})"
                             "\n"
                             R"({"t": 16.0, "do": "quit"})"
                             "\n");
    ASSERT_EQ(said.size(), 1u) << "once per stuck spell";
    EXPECT_GE(said[0], 1.0 + 8.0) << "not before eight seconds without headway";
    EXPECT_LE(said[0], 1.0 + 8.5);
}

TEST(StuckHintTest, NothingIsSaidBeforeEightSecondsWithoutHeadway) {
    EXPECT_TRUE(SaidAt(R"({"t": 1.0, "do": "press", "handler": "OnClickPlay"})"
                       "\n"
                       R"({"t": 8.8, "do": "quit"})"
                       "\n")
                    .empty());
}

TEST(StuckHintTest, AFigureThatKeepsGettingAlongTheCourseIsNeverTold) {
    EXPECT_TRUE(SaidAt(Solution()).empty());
}

}  // namespace
}  // namespace vx
