#include "services/EventLogFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ScratchFolder.h"

namespace vx {
namespace {

TEST(EventLogFileTest, APieceOfALineLeftByAKillIsCutOffBeforeTheNextEvent) {
    test_support::ScratchFolder folder;
    const auto file = folder.Path() / "events.jsonl";
    std::ofstream(file) << "{\"name\":\"level_load\"}\n{\"name\":\"lev";
    EventLogFile log(file);
    ASSERT_TRUE(log.Append({{"name", "game_start"}}));
    ASSERT_TRUE(log.Append({{"name", "level_start"}}));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "{\"name\":\"level_load\"}\n{\"name\":\"game_start\"}\n{\"name\":\"level_start\"}\n");
}

std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The events files grew by every event of every run: they are capped by lines and by bytes, the
// oldest going first, and the first line counts what went, across runs.
TEST(EventLogFileTest, TheFileIsCappedOldestFirstAndCountsWhatWasDroppedAcrossRuns) {
    struct Case {
        const char* name;
        EventLogFile::Caps caps;
        size_t maxLines;
    };
    const Case cases[] = {
        {"by lines", {10, 1u << 20}, 10},
        {"by bytes", {100000, 500}, 500 / 19},  // the lines below are 19 or 20 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::ScratchFolder folder;
        const auto file = folder.Path() / "events.jsonl";
        int next = 0;
        for (int run = 0; run < 3; ++run) {  // three launches, 40 events each
            EventLogFile log(file, c.caps);
            for (int i = 0; i < 40; ++i)
                ASSERT_TRUE(log.Append({{"name", "level_" + std::to_string(next++)}}));
            const auto lines = Lines(file);
            EXPECT_LE(lines.size(), c.maxLines);
            EXPECT_LE(std::filesystem::file_size(file), c.caps.maxBytes);
            ASSERT_GE(lines.size(), 2u);
            ASSERT_EQ(lines.front()["name"], EventLogFile::c_droppedName);
            const size_t dropped = lines.front()["params"][0][1].get<size_t>();
            EXPECT_EQ(dropped, log.Dropped());
            // What is left is the newest events, in order, right after the dropped ones.
            EXPECT_EQ(dropped + lines.size() - 1, static_cast<size_t>(next));
            for (size_t k = 1; k < lines.size(); ++k)
                EXPECT_EQ(lines[k]["name"], "level_" + std::to_string(dropped + k - 1));
        }
    }
}

// Under the caps nothing is rewritten or added.
TEST(EventLogFileTest, AFileWithinItsCapsIsOnlyAppendedTo) {
    test_support::ScratchFolder folder;
    const auto file = folder.Path() / "events.jsonl";
    EventLogFile log(file, {10, 1u << 20});
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(log.Append({{"name", "e"}}));
    EXPECT_EQ(Lines(file).size(), 10u);
    EXPECT_EQ(log.Dropped(), 0u);
}

}  // namespace
}  // namespace vx
