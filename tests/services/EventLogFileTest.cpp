/*
 * Starts from a file holding one whole line and an unterminated one, opens the log on it and
 * appends twice, so the exact text shows both the cut and the line breaks.
 */
#include "services/EventLogFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/ScratchFolder.h"

namespace vx {
namespace {

TEST(EventLogFileTest, APieceOfALineLeftByAKillIsCutOffBeforeTheNextEvent) {
    test_support::ScratchFolder folder;
    const auto file = folder.Path() / "events.jsonl";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the log opens it.
    std::ofstream(file) << "{\"name\":\"level_load\"}\n{\"name\":\"lev";
    EventLogFile log(file);
    ASSERT_TRUE(log.Append({{"name", "game_start"}}));
    ASSERT_TRUE(log.Append({{"name", "level_start"}}));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "{\"name\":\"level_load\"}\n{\"name\":\"game_start\"}\n{\"name\":\"level_start\"}\n");
}

}  // namespace
}  // namespace vx
