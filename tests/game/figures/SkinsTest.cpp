// Skin selection: the saved number is worn by both figures, a number beyond the player's list is
// reset and stored, the rival's shorter list dresses it in skin 0 without touching the stored
// choice, and stepping or setting a skin shows exactly one.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/figures/FigureRun.h"

namespace vx {
namespace {

using test_support::FigureRun;
using test_support::FigureRunOptions;

/// Which of the figure's skins show (object and skeleton root), as "010".
std::string Shown(FigureRun& run, const std::string& owner, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        GameObject& skin = run.Find(owner + "/Skins/Skin" + std::to_string(i));
        GameObject& root = run.Find(owner + "/Skins/Skin" + std::to_string(i) + "/root");
        EXPECT_EQ(skin.activeSelf(), root.activeSelf()) << skin.name();
        out += skin.activeSelf() ? '1' : '0';
    }
    return out;
}

TEST(SkinsTest, BothFiguresWearTheSavedSkinWhenTheLevelStarts) {
    struct Case {
        int saved;
        const char* player;
        const char* rival;
        int storedAfter;
    };
    for (const Case& c : {Case{0, "100", "10", 0}, Case{1, "010", "01", 1},
                          Case{2, "001", "10", 2},  // beyond the rival's list: it wears 0, the choice stays
                          Case{12, "100", "10", 0}}) {
        SCOPED_TRACE(c.saved);
        FigureRun run(FigureRunOptions{.rival = true, .saved = {{"Skin", c.saved}}});
        EXPECT_EQ(Shown(run, "Player", 3), c.player);
        EXPECT_EQ(Shown(run, "Rival", 2), c.rival);
        EXPECT_EQ(SaveData::Skin(), c.storedAfter);
    }
}

TEST(SkinsTest, TheWornSkinIsTheSkeletonThatCopiesThePhysicalRagdoll) {
    FigureRun run(FigureRunOptions{.saved = {{"Skin", 1}}});
    EXPECT_EQ(run.player().m_visibleRoot.hips.Get(), &run.Find("Player/Skins/Skin1/root/hips").transform());
    run.player().SetSkin(2);
    EXPECT_EQ(Shown(run, "Player", 3), "001");
    EXPECT_EQ(SaveData::Skin(), 1) << "the shop stores the number itself";
    run.manager().Play();
    run.Seconds(0.5);
    EXPECT_LT(glm::length(run.Find("Player/Skins/Skin2/root/hips").transform().position() -
                          run.player().m_mainRoot.hips->position()),
              0.1f);
}

TEST(SkinsTest, SteppingToTheNextSkinWrapsFromTheLastToTheFirstAndStoresIt) {
    FigureRun run(FigureRunOptions{.saved = {{"Skin", 1}}});
    run.player().SwitchSkin(true);
    EXPECT_EQ(SaveData::Skin(), 2);
    EXPECT_EQ(Shown(run, "Player", 3), "001");
    run.player().SwitchSkin(true);
    EXPECT_EQ(SaveData::Skin(), 0);
    EXPECT_EQ(Shown(run, "Player", 3), "100");
}

TEST(SkinsTest, SettingASkinThatDoesNotExistKeepsTheWornOne) {
    FigureRun run;
    run.player().SetSkin(7);
    EXPECT_EQ(Shown(run, "Player", 3), "100");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The colour most of a skin wears ("*" of its colours), 0..255 per channel.
Vec3 MainColour(const std::string& skinPath) {
    const nlohmann::json skin = nlohmann::json::parse(
        std::ifstream(std::filesystem::path(VX_DEFAULT_CONTENT) / (skinPath + ".json")));
    const std::string hex = skin["colors"]["*"];
    return Vec3(std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
                std::stoi(hex.substr(5, 2), nullptr, 16));
}

// The skins of a shipped figure template, as paths below the content ("figures/skins/rival_bot").
std::vector<std::string> SkinsOf(const char* figureTemplate) {
    const nlohmann::json figure = nlohmann::json::parse(
        std::ifstream(std::filesystem::path(VX_DEFAULT_CONTENT) / "templates" / "figures" / figureTemplate));
    std::vector<std::string> out;
    for (const auto& skin : figure["object"]["components"][0]["m_skins"]) {
        const std::string path = skin;
        out.push_back("figures/skins/" + path.substr(path.rfind('/') + 1));
    }
    return out;
}

// Whatever skin the player wears, and whichever the rival wears (it changes only with the next
// level), the two never look alike: no rival colour is near a player colour.
TEST(SkinsTest, EveryRivalSkinStandsApartFromEveryPlayerSkin) {
    const auto players = SkinsOf("Player.json"), rivals = SkinsOf("Rival.json");
    ASSERT_EQ(players.size(), rivals.size());
    for (const std::string& player : players)
        for (const std::string& rival : rivals)
            EXPECT_GE(glm::distance(MainColour(player), MainColour(rival)), 75.0f)
                << player << " and " << rival;
}

}  // namespace
}  // namespace vx
