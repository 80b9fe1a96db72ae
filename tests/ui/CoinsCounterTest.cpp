/*
 * Plays coins through the shipped canvas and checks what the HUD makes of them: the amount, the
 * pop of the counter, the rising +1 labels and the room left beside the level title. The last test
 * does the same for the cue of a swipe in the air. Each test owns a MenuRun, starts scene 1,
 * presses play, raises an event and then steps frames of 0.02 s before it reads the widgets. Where
 * the amount matters a coin comes through the level state manager; where the labels matter
 * Coin::s_onTaken is called with a world position.
 */
#include "ui/CoinsCounter.h"

#include <gtest/gtest.h>

#include "core/SaveData.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Coin.h"
#include "game/PlayerController.h"
#include "ui/CompleteRewards.h"
#include "ui/MenuRun.h"

namespace vx {
namespace {

using test_support::MenuRun;

TEST(CoinsCounterTest, EachCoinTakenCountsAtOnceWithAPopAndIsNotCountedTwiceOnceBanked) {
    MenuRun run;
    run.Start(1);
    // Start installs the saved-data store, so the balance can be set only after it. The counter is
    // already up by then and gets 20 frames, 0.4 s, to take up the 5.
    SaveData::SetCoins(5);
    run.Frames(20);
    EXPECT_EQ(run.Label("Hud/Coins/Amount"), "5");
    run.PressButton("OnClickPlay");
    run.manager().AddCoin();
    run.Frames(1);
    EXPECT_EQ(run.Label("Hud/Coins/Amount"), "6") << "the balance and this level's coins";
    float biggest = 0;
    // The scale is sampled before each step, so the first sample is the frame that followed the
    // coin. After these 0.4 s the pop must be over and the scale back at 1.
    for (int frame = 0; frame < 20; ++frame) {
        biggest = std::max(biggest, run.Ui("Hud/Coins").transform().localScale().x);
        run.Frames(1);
    }
    EXPECT_GT(biggest, 1.1f) << "the counter pops";
    EXPECT_NEAR(run.Ui("Hud/Coins").transform().localScale().x, 1.0f, 1e-4f);

    run.manager().SetLevelCompleted();
    run.Frames(1);
    // The card pays the coin with the level's bonuses.
    ASSERT_TRUE(CompleteRewards::Instance);
    // The payout is read before the press, because the press banks it and leaves this scene. A
    // level coin still counted after banking would make the next label one higher than this sum.
    const int banked = 5 + CompleteRewards::Instance->claim().Total();
    EXPECT_EQ(CompleteRewards::Instance->claim().coins, 1);
    ASSERT_TRUE(run.PressButton("ButtonX1"));
    run.Frames(2);
    EXPECT_EQ(SaveData::Coins(), banked);
    EXPECT_EQ(run.Label("Hud/Coins/Amount"), std::to_string(banked))
        << "the next level starts from the banked balance";
}

TEST(CoinsCounterTest, EachCoinSendsUpAPlusOneThatFadesAndIsUsedAgainForALaterCoin) {
    MenuRun run;
    run.Start(1);
    run.PressButton("OnClickPlay");
    run.Frames(2);
    const std::vector<CoinsCounter*> counters = run.app().world().FindObjectsOfType<CoinsCounter>();
    ASSERT_EQ(counters.size(), 1u);
    GameObject& counter = counters[0]->gameObject();
    // Looks the children up afresh on each call and includes labels that are switched off, so the
    // size tells a reused label from a new one.
    auto labels = [&] {
        std::vector<GameObject*> out;
        for (const auto& child : counter.children())
            if (child->name() == "PlusOne" && !child->IsDestroyed()) out.push_back(child.get());
        return out;
    };
    const Camera* camera = Camera::main();
    if (!camera) camera = run.app().world().CreateObject("Eye")->AddComponent<Camera>();
    // A point 10 units straight ahead of the camera is in view whichever way the camera faces.
    const Vec3 inView = camera->transform().position() + camera->transform().forward() * 10.0f;

    ASSERT_TRUE(*Coin::s_onTaken);
    (*Coin::s_onTaken)(inView);
    run.Frames(1);
    ASSERT_EQ(labels().size(), 1u);
    GameObject* first = labels()[0];
    const Vec2 start = first->GetComponent<RectTransform>()->anchoredPosition();
    EXPECT_EQ(first->transform().Find("Label")->gameObject().GetComponent<Text>()->text(), "+1");
    (*Coin::s_onTaken)(inView);  // a second coin while the first label rises
    run.Frames(1);
    EXPECT_EQ(labels().size(), 2u);

    // The second label started one frame, 0.02 s, after the first, so the 0.2 s of margin sees
    // both to their end.
    run.Seconds(CoinsCounter::c_floatSeconds + 0.2);
    for (GameObject* label : labels())
        EXPECT_FALSE(label->activeSelf()) << "risen and switched off";
    EXPECT_NEAR(first->transform().localPosition().y, CoinsCounter::c_floatRise, 1.0f);

    // The next coin takes a label that is off, from where that coin is, fully opaque again.
    (*Coin::s_onTaken)(inView);
    run.Frames(1);
    // Still two labels: a third would mean that the idle ones were passed over. The loop does not
    // assume which of them is taken, only that exactly one rises.
    ASSERT_EQ(labels().size(), 2u);
    int rising = 0;
    for (GameObject* label : labels()) {
        if (!label->activeSelf()) continue;
        ++rising;
        EXPECT_NEAR(label->GetComponent<CanvasGroup>()->alpha(), 1.0f, 1e-5f);
        EXPECT_EQ(label->GetComponent<RectTransform>()->anchoredPosition(), start);
        EXPECT_LT(label->transform().localPosition().y, 20.0f) << "rising from the coin again";
    }
    EXPECT_EQ(rising, 1);
}

TEST(CoinsCounterTest, TheCounterAtTheTopOfItsPopStaysClearOfTheLevelTitleOnEveryPortraitScreen) {
    MenuRun run;
    run.Start(1);
    run.PressButton("OnClickPlay");
    run.Frames(1);
    // From a 9:16 window to the tallest phones, and a wide desktop window.
    for (const Vec2 screen : {Vec2{540, 960}, Vec2{1080, 1920}, Vec2{1080, 2340}, Vec2{1440, 3200},
                              Vec2{1080, 2520}, Vec2{1280, 720}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        Canvas::SetScreenSize(screen);
        run.Ui("Hud/Coins").transform().SetLocalScale(Vec3(CoinsCounter::c_popScale));
        // Lays the canvas out for the new screen size. The counter also runs in this frame and
        // could put its scale back, which is why the scale is checked again after the rectangles
        // are read.
        run.Frames(1);
        const Vec4 coins = run.Ui("Hud/Coins").GetComponent<RectTransform>()->ScreenRect();
        const Vec4 title = run.Ui("Hud/TitlePill").GetComponent<RectTransform>()->ScreenRect();
        EXPECT_GT(coins.x, title.z) << "the popped counter's left edge is right of the title pill";
        EXPECT_LE(coins.z, screen.x) << "and the counter stays on the screen";
        EXPECT_GT(run.Ui("Hud/Coins").transform().localScale().x, 1.0f) << "measured mid-pop";
    }
    // The screen size is static and outlives this run. The loop uses only EXPECT checks, which do
    // not return, so this line is reached after a failed one too.
    Canvas::SetScreenSize({1080, 1920});
}

TEST(CoinsCounterTest, ASwipeInTheAirBringsUpTheCueForAMoment) {
    MenuRun run;
    run.Start(1);
    run.PressButton("OnClickPlay");
    run.Frames(1);
    GameObject& cue = run.Ui("InGame/AirCue");
    EXPECT_FALSE(cue.activeSelf());
    ASSERT_TRUE(*PlayerController::s_onSwipeInAir) << "the in-game menu listens while it is shown";
    (*PlayerController::s_onSwipeInAir)();
    run.Frames(1);
    EXPECT_TRUE(cue.activeSelf());
    // One second is 50 frames, by which time the cue must have switched itself off.
    run.Seconds(1.0);
    EXPECT_FALSE(cue.activeSelf());
}

}  // namespace
}  // namespace vx
