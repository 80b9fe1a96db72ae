// The main menu's star total and daily gift, the bar of progress in play, and the shop's way to
// the next skin, through the shipped canvas.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/Rewards.h"
#include "core/SaveData.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "ui/MenuDailyGift.h"
#include "ui/MenuRun.h"
#include "ui/PlayProgress.h"

namespace vx {
namespace {

using test_support::MenuRun;

TEST(ProgressMenusTest, TheMenuShowsTheStarTotalAndOffersTheDaysGiftUntilItIsClaimed) {
    MenuRun run(3);
    run.Start(1);
    // The store is open only after a first Start, and the second one builds a menu that reads
    // these values. Level 2 has no entry and adds nothing: 3 + 0 + 2 = 5, out of three stars for
    // each of the 3 levels.
    SaveData::SetParam("stars_1", 3);
    SaveData::SetParam("stars_3", 2);
    run.Start(1);
    EXPECT_EQ(run.Label("Main/Stars/Amount"), "5 / 9");
    ASSERT_TRUE(run.Ui("Main/Gift").activeInHierarchy()) << "the first start of the day offers a gift";
    EXPECT_EQ(run.Label("Main/Gift/Day"), "DAY 1");
    EXPECT_EQ(run.Label("Main/Gift/Claim/Face/Amount"), "+" + std::to_string(DailyGift::GiftFor(1)));

    ASSERT_TRUE(run.PressButton("OnClickPlay")) << "PLAY works with the gift up";
    run.Start(1);
    ASSERT_TRUE(run.Ui("Main/Gift").activeInHierarchy()) << "still offered: it was not claimed";
    // Taken from the store, so the checks below depend only on what the claim adds.
    const int before = SaveData::Coins();
    ASSERT_TRUE(run.PressButton("OnClickClaimGift"));
    // No frame has run since the press: the gift is banked by the press itself, while the counter
    // gets the frames below to show it.
    EXPECT_EQ(SaveData::Coins(), before + DailyGift::GiftFor(1));
    float biggest = 0;
    for (int frame = 0; frame < 25; ++frame) {
        run.Frames(1);
        biggest = std::max(biggest, run.Ui("Hud/Coins").transform().localScale().x);
    }
    EXPECT_EQ(run.Label("Hud/Coins/Amount"), std::to_string(before + DailyGift::GiftFor(1)));
    EXPECT_GT(biggest, 1.05f) << "the coin counter pops with the gift";
    EXPECT_FALSE(run.Ui("Main/Gift").activeInHierarchy()) << "the panel goes once claimed";
    // The button may be gone with its panel, in which case PressButton returns false. Only the
    // balance matters here.
    run.PressButton("OnClickClaimGift");
    EXPECT_EQ(SaveData::Coins(), before + DailyGift::GiftFor(1)) << "claimed once";
    // Another level on the same day: the claim is kept in the saved data, not in the scene.
    run.Start(2);
    EXPECT_FALSE(run.Ui("Main/Gift").activeInHierarchy()) << "not again that day";
}

TEST(ProgressMenusTest, TheShareOfTheCourseFollowsTheGroundFromStartToFinish) {
    const Vec3 start(0, 0, 0), finish(-20, 2, 0);
    struct Case {
        Vec3 at;
        float share;
    };
    // Only the way along the ground counts. At x = -5 the share is 5 / 20 = 0.25 although the
    // height is 6, and half a unit sideways leaves x = -10 at 0.5. A point behind the start gives
    // 0 and one beyond the finish gives 1.
    const Case cases[] = {{{0, 0, 0}, 0},   {{-5, 6, 0}, 0.25f}, {{-10, 1, 0.5f}, 0.5f},
                          {{-20, 2, 0}, 1}, {{3, 0, 0}, 0},      {{-30, 0, 0}, 1}};
    for (const Case& c : cases)
        EXPECT_NEAR(PlayProgress::ShareOfCourse(start, finish, c.at), c.share, 1e-5f) << c.at.x;
    // With the start and the finish in one place the length is zero, and the share must be 0
    // rather than the result of a division by it.
    EXPECT_EQ(PlayProgress::ShareOfCourse(start, start, finish), 0.0f) << "no course, no share";
}

bool Overlaps(const Vec4& a, const Vec4& b) {
    // The comparisons are strict, so rectangles that only share an edge do not overlap: 0 to 10
    // and 10 to 20 are apart.
    return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

TEST(ProgressMenusTest, ThePanelsAndTheBarCoverNoButton) {
    MenuRun run(3);
    run.Start(1);
    // The skip button shows after a restart: play, restart, play again.
    ASSERT_TRUE(run.PressButton("OnClickPlay"));
    ASSERT_TRUE(run.PressButton("OnClickRestart"));
    run.Frames(2);
    run.Start(1);
    std::vector<std::string> panels = {"Main/Gift", "Main/Stars"};
    auto check = [&](const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            const GameObject& panel = run.Ui(path);
            // A hidden panel covers nothing and is passed over without a check.
            if (!panel.activeInHierarchy()) continue;
            const Vec4 r = panel.GetComponent<RectTransform>()->ScreenRect();
            for (Button* button : run.app().world().FindObjectsOfType<Button>()) {
                if (!button->gameObject().activeInHierarchy()) continue;
                // Leaves out a button whose name begins the panel's path, as one named Main would
                // for Main/Gift.
                if (path.rfind(button->gameObject().name(), 0) == 0) continue;
                bool inside = false;
                // Walks up from the button to the root. A button that belongs to the panel
                // overlaps it by design and is left out.
                for (const Transform* t = &button->transform(); t; t = t->parent())
                    if (&t->gameObject() == &panel) inside = true;
                if (inside) continue;
                const Vec4 b = button->gameObject().GetComponent<RectTransform>()->ScreenRect();
                EXPECT_FALSE(Overlaps(r, b)) << path << " covers " << button->gameObject().name();
            }
        }
    };
    check(panels);
    ASSERT_TRUE(run.PressButton("OnClickPlay"));
    run.Seconds(1.1);
    // Needed before the check, which would pass without comparing anything if the bar were hidden.
    ASSERT_TRUE(run.Ui("InGame/Progress").activeInHierarchy());
    check({"InGame/Progress", "InGame/Progress/Flag", "InGame/Progress/Marker"});
}

TEST(ProgressMenusTest, TheShopShowsHowFarTheBalanceIsFromTheCheapestSkinNotOwned) {
    struct Case {
        int coins;
        const char* mask;
        const char* name;
        const char* amount;
    };
    // The first character of the mask stands for skin 0, so "1" leaves skin 1 as the next and "11"
    // leaves skin 2. A balance above the price is shown as the price, 150 as 100 / 100, and with
    // all eight owned the amount is empty.
    const Case cases[] = {
        // This run has no skin catalogue, so the skins go by their numbers.
        {34, "1", "NEXT: SKIN 1", "34 / 100"},
        {150, "1", "YOU CAN BUY SKIN 1!", "100 / 100"},
        {34, "11", "NEXT: SKIN 2", "34 / 120"},
        {0, "11111111", "EVERY SKIN IS YOURS!", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run(1);
        run.Start(1);
        // The balance and the mask are set after Start has opened the store and before the shop is
        // shown, so the shop opens on these values. A new run for each case keeps them apart.
        SaveData::SetCoins(c.coins);
        SaveData::SetShopMask(c.mask);
        ASSERT_TRUE(run.PressButton("Show")) << "the main menu's shop button";
        run.Frames(1);
        EXPECT_EQ(run.Label("Shop/NextSkin/Name"), c.name);
        EXPECT_EQ(run.Label("Shop/NextSkin/Amount"), c.amount);
    }
}

}  // namespace
}  // namespace vx
