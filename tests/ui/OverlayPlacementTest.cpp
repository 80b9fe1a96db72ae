// The message box and the promotion window never cover a button, on every screen where they can
// be up: the main menu, play (with the skip button), the level-complete card, the shop and the
// message. Checked through the UI's own layout: the screen rectangles of the active buttons
// against those of the widgets of the message box and the window that are drawn after them.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiScene.h"
#include "ui/CanvasFunctions.h"
#include "ui/MenuMessage.h"
#include "ui/MenuRun.h"
#include "ui/UiToast.h"

namespace vx {
namespace {

using test_support::MenuRun;

bool Below(const GameObject& object, const GameObject& root) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

Vec4 Bounds(const UiFrame& frame) {
    const auto c = frame.ScreenCorners();
    Vec4 b(c[0], c[0]);
    for (const Vec2& p : c)
        b = Vec4(std::min(b.x, p.x), std::min(b.y, p.y), std::max(b.z, p.x), std::max(b.w, p.y));
    return b;
}

bool Overlap(const Vec4& a, const Vec4& b) {
    return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

// The paths of the usable buttons (outside `over`) that a visible widget of `over`, drawn after
// the button, overlaps.
std::vector<std::string> CoveredButtons(const World& world, const GameObject& over) {
    const UiScene scene = UiScene::Collect(world);
    const auto& nodes = scene.nodes();
    std::vector<std::string> covered;
    for (const Button* button : world.FindObjectsOfType<Button>()) {
        if (!button->IsInteractable() || Below(button->gameObject(), over)) continue;
        const auto* rect = button->gameObject().GetComponent<RectTransform>();
        if (!rect) continue;
        const Vec4 area = rect->ScreenRect();
        // The button is drawn where its first widget is.
        const auto first = std::find_if(nodes.begin(), nodes.end(), [&](const UiScene::Node& n) {
            return Below(*n.object, button->gameObject());
        });
        for (auto n = first; n != nodes.end(); ++n) {
            if (!Below(*n->object, over) || n->group.alpha <= 0.0f) continue;
            if (Overlap(Bounds(n->drawFrame), area)) {
                covered.push_back(button->gameObject().Path() + " under " + n->object->Path());
                break;
            }
        }
    }
    return covered;
}

// Puts the promotion window up as it is once a clip of `aspect` plays: its video area's height
// follows the clip, the template's sizes being the inputs.
void PopUpWindow(MenuRun& run, float aspect) {
    GameObject& window = run.Ui("CrossPromo/Window");
    window.SetActive(true);
    window.transform().SetLocalScale(Vec3(1.0f));
    auto* frame = window.GetComponent<RectTransform>();
    const Vec4 shape = frame->rect();
    const float T = run.Ui("CrossPromo/Window/Video").GetComponent<RectTransform>()->rect().w;
    const float height = T / std::clamp(aspect, 1.0f, 2.0f) + (shape.w - T);
    frame->SetSizeDelta(frame->sizeDelta() + Vec2(0.0f, height - shape.w));
}

struct Screen {
    const char* name;
    void (*open)(MenuRun&);
};

const Screen c_screens[] = {
    {"main menu", [](MenuRun&) {}},
    {"play, with the skip button",
     [](MenuRun& run) {
         run.PressButton("OnClickPlay");
         run.Frames(1);  // the in-game menu starts, hiding the skip button of a first attempt
         run.Ui("InGame/Skip").SetActive(true);
     }},
    {"level-complete card",
     [](MenuRun& run) {
         run.PressButton("OnClickPlay");
         run.manager().SetLevelCompleted();
         run.Seconds(1.6);  // the card is in place
     }},
    {"shop", [](MenuRun& run) { run.canvas().m_menuShop->Show(true); }},
    {"message", [](MenuRun& run) { run.canvas().m_menuMessage->Show(true); }},
};

TEST(OverlayPlacementTest, TheMessageBoxCoversNoButtonOnAnyScreen) {
    for (bool windowUp : {false, true})
        for (const Screen& screen : c_screens) {
            SCOPED_TRACE(std::string(screen.name) + (windowUp ? ", promotion window up" : ""));
            MenuRun run;
            run.Start(1);
            if (windowUp) PopUpWindow(run, 16.0f / 9.0f);
            screen.open(run);
            run.Frames(2);
            UiToast::Say(UiToast::c_closedEarly);
            run.Frames(2);
            ASSERT_TRUE(UiToast::Instance->IsShowing());
            EXPECT_EQ(CoveredButtons(run.app().world(), run.Ui("Toast")), std::vector<std::string>{});
        }
}

TEST(OverlayPlacementTest, ThePromotionWindowCoversNoButtonOnAnyScreenWhateverTheClipsShape) {
    for (float aspect : {1.0f, 16.0f / 9.0f, 2.0f})
        for (const Screen& screen : c_screens) {
            SCOPED_TRACE(std::string(screen.name) + ", aspect " + std::to_string(aspect));
            MenuRun run;
            run.Start(1);
            PopUpWindow(run, aspect);
            screen.open(run);
            run.Frames(2);
            EXPECT_EQ(CoveredButtons(run.app().world(), run.Ui("CrossPromo/Window")),
                      std::vector<std::string>{});
        }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The README's button table gives the promotion window's buttons for a 16:9 clip: taps there hit them.
TEST(OverlayPlacementTest, TheWindowsButtonsAreWhereTheButtonTableSays) {
    MenuRun run;
    run.Start(1);
    PopUpWindow(run, 16.0f / 9.0f);
    run.Frames(1);
    UiFrame screen;
    ASSERT_TRUE(RectTransform::FrameOf(run.canvas().gameObject(), screen));
    const float pixelsPerReference = (Bounds(screen).z - Bounds(screen).x) / 1080.0f;
    const UiScene scene = UiScene::Collect(run.app().world());
    struct Tap {
        Vec2 at;
        const char* handler;
    };
    for (const Tap& tap : {Tap{{160, 1090}, "OnClickOpenGame"}, Tap{{266, 1288}, "OnClickClose"}}) {
        SCOPED_TRACE(tap.handler);
        const Button* button =
            scene.ButtonAt(Vec2(Bounds(screen).x, Bounds(screen).y) + tap.at * pixelsPerReference);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->onClick().IsBoundTo(tap.handler));
    }
}

}  // namespace
}  // namespace vx
