// The main menu's swipe line is for a new player: completing level 1 stores "first_win", and a
// run that does not complete it stores nothing.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameMain.h"
#include "app/LaunchOptions.h"
#include "platform/ScratchFolder.h"
#include "support/HeadlessOptions.h"
#include "support/TraceReader.h"
#include "ui/TaglineUntilFirstWin.h"

namespace vx {
namespace {

using Json = nlohmann::json;
const std::filesystem::path c_content = VX_DEFAULT_CONTENT;

// Plays level 1 headless and reads the answer from the trace: only a "save" line with this key and
// the value 1 counts, so a save of another value leaves the result false.
bool StoresFirstWin(const std::filesystem::path& script) {
    test_support::ScratchFolder folder;
    LaunchOptions options = test_support::HeadlessOptions(c_content, folder.Path());
    options.scriptFile = script;
    options.level = 1;
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(RunGame(options), 0);
    for (const Json& line : test_support::ReadTrace(options.traceFile))
        if (line["kind"] == "save" && line["key"] == TaglineUntilFirstWin::c_key && line["value"] == 1)
            return true;
    return false;
}

TEST(TaglineUntilFirstWinTest, CompletingLevelOneStoresTheFirstWinAndPlayingWithoutFinishingDoesNot) {
    EXPECT_TRUE(StoresFirstWin(c_content / "solutions" / "level1.jsonl"));
    test_support::ScratchFolder folder;
    const auto idle = folder.Path() / "idle.jsonl";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before the run opens it. It gives three seconds of play without a swipe.
    std::ofstream(idle) << R"({"t": 1.0, "do": "press", "handler": "OnClickPlay"})"
                        << "\n"
                        << R"({"t": 4.0, "do": "quit"})"
                        << "\n";
    EXPECT_FALSE(StoresFirstWin(idle));
}

}  // namespace
}  // namespace vx
