// Layout of anchored, stretched and nested widgets on two screens of different aspect, and the
// canvas scaler's factor in each of its modes.

#include <gtest/gtest.h>

#include "engine/TestGame.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace vx {
namespace {

using test_support::TestGame;

// Anchors and pivot are shares from 0 to 1, measured from the bottom left; the size and position
// are in canvas units. The tests fill these by position, so the order of the fields matters.
struct Widget {
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
};

RectTransform* AddRect(GameObject* go, const Widget& w) {
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchorMin(w.anchorMin);
    rt->SetAnchorMax(w.anchorMax);
    rt->SetPivot(w.pivot);
    rt->SetSizeDelta(w.sizeDelta);
    rt->SetAnchoredPosition(w.anchoredPosition);
    return rt;
}

void ExpectRect(const Vec4& actual, const Vec4& expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
    EXPECT_NEAR(actual.z, expected.z, 0.01f);
    EXPECT_NEAR(actual.w, expected.w, 0.01f);
}

// Each test gets a fresh game, but the screen size is set through a static call, so SetUp puts it
// back to 1080 x 1920 before the canvas is made.
class RectTransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.Start();
        Canvas::SetScreenSize({1080, 1920});
        canvas = game.world().CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        scaler = canvas->AddComponent<CanvasScaler>();  // 1080 x 1920, match width
    }
    GameObject* Child(const char* name, GameObject* parent) {
        return game.world().CreateObject(name, parent);
    }

    TestGame game;
    GameObject* canvas = nullptr;
    CanvasScaler* scaler = nullptr;
};

// A size delta is added to the span between the anchors. Panel spans the whole canvas, so it is
// 1080 - 100 = 980 by 1920 - 200 = 1720, centred. Pinned has no span: its bottom middle sits at
// (540, 300) and 400 x 150 is its full size. Half spans the left half of Panel, 490 wide.
TEST_F(RectTransformTest, AnchoredStretchedAndNestedRectsAtTwoScreenSizes) {
    auto* pinned = AddRect(Child("Pinned", canvas), {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {400, 150}, {0, 300}});
    GameObject* panelObject = Child("Panel", canvas);
    auto* stretched = AddRect(panelObject, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}});
    auto* corner = AddRect(Child("Corner", canvas), {{1, 1}, {1, 1}, {1, 1}, {200, 100}, {-20, -20}});
    auto* nested = AddRect(Child("Half", panelObject), {{0, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 80}, {0, 0}});

    // The reference screen: one canvas unit is one pixel.
    ExpectRect(pinned->ScreenRect(), {340, 300, 740, 450});
    ExpectRect(stretched->ScreenRect(), {50, 100, 1030, 1820});
    ExpectRect(corner->ScreenRect(), {860, 1800, 1060, 1900});
    ExpectRect(nested->ScreenRect(), {50, 920, 540, 1000});
    // Unlike ScreenRect, which gives two corners, rect gives a corner and a size, measured from
    // the pivot: 80 high with the pivot at mid-height starts at -40.
    ExpectRect(nested->rect(), {0, -40, 490, 80});

    // A taller phone: matching the width, the canvas is 1080 x 2400 units at 2/3 pixel each.
    Canvas::SetScreenSize({720, 1600});
    // 720 / 1080 = 2/3, and 1600 / (2/3) = 2400. Only what depends on the canvas height changes in
    // units: Panel's top goes from 1820 to 2300, while Pinned stays put.
    const float k = 2.0f / 3.0f;
    ExpectRect(pinned->ScreenRect(), Vec4(340, 300, 740, 450) * k);
    ExpectRect(stretched->ScreenRect(), Vec4(50, 100, 1030, 2300) * k);
    ExpectRect(corner->ScreenRect(), Vec4(860, 2280, 1060, 2380) * k);
    ExpectRect(nested->ScreenRect(), Vec4(50, 1160, 540, 1240) * k);
}

TEST_F(RectTransformTest, ScaleAndPositionOfTheTransformActAboutThePivot) {
    GameObject* go = Child("Button", canvas);
    auto* rt = AddRect(go, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0, 0}});
    go->transform().SetLocalScale({1.2f, 1.2f, 1.2f});
    // The pivot is the lower left corner, at the canvas centre (540, 960), so that corner stays
    // fixed while 100 x 50 grows to 120 x 60.
    ExpectRect(rt->ScreenRect(), {540, 960, 660, 1020});
    // Moves the scaled rectangle by (10, -10); the depth of 5 does not show in it.
    go->transform().SetLocalPosition({10, -10, 5});
    ExpectRect(rt->ScreenRect(), {550, 950, 670, 1010});
    // A child without a RectTransform takes its parent's rectangle; one outside a canvas has none.
    GameObject* plain = Child("Plain", go);
    // Stretched over Plain with no size delta, so it must match Button's rectangle exactly, scale
    // and offset included.
    auto* inner = AddRect(Child("Inner", plain), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    ExpectRect(inner->ScreenRect(), {550, 950, 670, 1010});
    auto* loose = AddRect(game.world().CreateObject("Loose"), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    ExpectRect(loose->rect(), {0, 0, 0, 0});
}

// At 720 x 1600 the width ratio is 0.6667 and the height ratio 0.8333. Expand takes the smaller
// and Shrink the larger. A match of 0.5 blends them as a geometric mean, sqrt(0.6667 * 0.8333) =
// 0.745356, not as the plain average of 0.75.
TEST_F(RectTransformTest, ScalerFactorInEachMode) {
    struct Case {
        Vec2 screen;
        UiScaleMode mode;
        ScreenMatchMode match;
        float matchWidthOrHeight;
        float expected;
    };
    const Case cases[] = {
        {{1080, 1920}, UiScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, 1},
        {{720, 1600}, UiScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, 2.0f / 3.0f},
        {{720, 1600},
         UiScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         1,
         1600.0f / 1920.0f},
        {{720, 1600}, UiScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 0.745356f},
        {{720, 1600}, UiScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, 2.0f / 3.0f},
        {{720, 1600}, UiScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, 1600.0f / 1920.0f},
        {{720, 1600}, UiScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, 2},
    };
    // Set for all cases but expected only in the constant pixel size one; the other modes must
    // ignore it.
    scaler->m_scaleFactor = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.screen.x << "x" << c.screen.y << " mode " << static_cast<int>(c.mode) << " match "
                     << static_cast<int>(c.match) << " " << c.matchWidthOrHeight);
        scaler->m_uiScaleMode = c.mode;
        scaler->m_screenMatchMode = c.match;
        scaler->m_matchWidthOrHeight = c.matchWidthOrHeight;
        Canvas::SetScreenSize(c.screen);
        const Canvas* cv = canvas->GetComponent<Canvas>();
        // No frame runs between changing the scaler and this check, so the factor has to follow
        // the new settings at once.
        EXPECT_NEAR(cv->scaleFactor(), c.expected, 1e-4f);
        // The canvas always covers the screen.
        const UiFrame root = cv->RootFrame();
        // The root's upper corner is in canvas units, for example 1080 x 2400 at 2/3, and must map
        // back to 720 x 1600 pixels.
        EXPECT_NEAR(root.ToScreen(root.max).x, c.screen.x, 0.01f);
        EXPECT_NEAR(root.ToScreen(root.max).y, c.screen.y, 0.01f);
    }
}

}  // namespace
}  // namespace vx
