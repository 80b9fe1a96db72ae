// The list of pars (templates/level/Pars.json, written by tools/gen_pars.py) has one par for
// every level, and every level with a recorded solution has one. That each par is the jumps of
// its solution is checked where the solutions are played (SolutionsTest).

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vx {
namespace {

using Json = nlohmann::json;

const std::filesystem::path c_content = VX_DEFAULT_CONTENT;

Json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return Json::parse(in);
}

TEST(ParsTest, EveryLevelWithASolutionHasAPar) {
    const size_t levels = ReadJson(c_content / "scenes" / "index.json")["scenes"].size() - 1;
    const Json pars =
        ReadJson(c_content / "templates" / "level" / "Pars.json")["object"]["components"][0]["m_pars"];
    ASSERT_EQ(pars.size(), levels) << "one par per level; run tools/gen_pars.py";
    for (size_t level = 1; level <= levels; ++level) {
        const auto solution = c_content / "solutions" / ("level" + std::to_string(level) + ".jsonl");
        if (std::filesystem::exists(solution)) {
            EXPECT_GT(pars[level - 1].get<int>(), 0)
                << "level " << level << " has no par; run tools/gen_pars.py";
        }
    }
}

}  // namespace
}  // namespace vx
