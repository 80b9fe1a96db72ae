// Skin selection: the saved number is worn by both figures, a number beyond the player's list is
// reset and stored, the rival's shorter list dresses it in skin 0 without touching the stored
// choice, and stepping or setting a skin shows exactly one.

#include <gtest/gtest.h>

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
