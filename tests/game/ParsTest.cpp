// Every level's par (templates/level/Pars.json) is the number of swipes of its recorded
// solution. Re-recording a solution without running tools/gen_pars.py fails here, naming the
// level.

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

int SolutionSwipes(const std::filesystem::path& file) {
    std::ifstream in(file);
    int swipes = 0;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && Json::parse(line).value("do", "") == "swipe") ++swipes;
    return swipes;
}

TEST(ParsTest, EveryLevelsParIsTheSwipesOfItsRecordedSolution) {
    const size_t levels = ReadJson(c_content / "scenes" / "index.json")["scenes"].size() - 1;
    const Json pars =
        ReadJson(c_content / "templates" / "level" / "Pars.json")["object"]["components"][0]["m_pars"];
    ASSERT_EQ(pars.size(), levels) << "one par per level; run tools/gen_pars.py";
    for (size_t level = 1; level <= levels; ++level) {
        const auto solution = c_content / "solutions" / ("level" + std::to_string(level) + ".jsonl");
        if (!std::filesystem::exists(solution)) continue;
        EXPECT_EQ(pars[level - 1].get<int>(), SolutionSwipes(solution))
            << "level " << level << ": the par and the recorded solution disagree; run tools/gen_pars.py";
    }
}

}  // namespace
}  // namespace vx
