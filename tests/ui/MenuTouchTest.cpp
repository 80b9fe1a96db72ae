// Taps on the shipped menus, as a finger would, in a headless run of level 1: a quick double tap
// on the shop's BACK does not reopen the shop through the main menu's SKINS, and a tap reaches only
// the menu on top.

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

namespace vx {
namespace {

using Json = nlohmann::json;

TEST(MenuTouchTest, ADoubleTapOnBackClosesTheShopOnceAndTapsReachOnlyTheMenuOnTop) {
    const std::filesystem::path content = VX_DEFAULT_CONTENT;
    test_support::ScratchFolder folder;
    const auto script = folder.Path() / "taps.jsonl";
    {
        std::ofstream out(script);
        for (const Json& line :
             {Json{{"t", 0.5}, {"do", "tap"}, {"at", {540, 110}}},  // SKINS
              Json{{"t", 1.5}, {"do", "tap"}, {"at", {170, 105}}},  // BACK
              Json{{"t", 1.6}, {"do", "tap"}, {"at", {170, 105}}},  // again, quickly
              Json{{"t", 1.7}, {"do", "tap"}, {"at", {540, 110}}},  // SKINS
              Json{{"t", 1.8}, {"do", "tap"}, {"at", {540, 600}}},  // where PLAY is, between two slots
              Json{{"t", 2.5}, {"do", "quit"}}})
            out << line.dump() << "\n";
    }
    LaunchOptions options = test_support::HeadlessOptions(content, folder.Path());
    options.scriptFile = script;
    options.level = 1;
    ASSERT_EQ(RunGame(options), 0);

    std::vector<std::string> seen;
    for (const Json& line : test_support::ReadTrace(options.traceFile)) {
        if (line["t"].get<double>() > 2.0) break;  // the quit closes the shop as the scene goes
        if (line["kind"] == "event" && std::string(line["name"]).rfind("shop_", 0) == 0)
            seen.push_back(line["name"]);
        if (line["kind"] == "sound" && line["name"] == "click") seen.push_back("click");
        if (line["kind"] == "event" && line["name"] == "level_start") seen.push_back("play");
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"shop_open", "click", "shop_closed", "click", "shop_open", "click"}));
}

}  // namespace
}  // namespace vx
