// Buttons in a running game: which widget a touch hits, canvas groups that block or switch off,
// presses that never become swipes, taps that click, the script's press line, and bindings that
// name a handler the target lacks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/HeadlessScript.h"
#include "engine/TestGame.h"
#include "engine/input/InputModule.h"
#include "engine/input/SwipeGestureRecognizer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiModule.h"
#include "support/ErrorLogListener.h"

namespace vx {
namespace {

using nlohmann::json;
using test_support::TestGame;
using test_support::TestScene;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Runs a small menu scene in a headless game and checks which handlers its buttons call.
// ButtonObject, Bind and MenuScene build the scene as JSON, Run starts a game with it, and Line or
// Tap feeds in one script line and lets frames pass. Clicks end up in this list, which is shared
// by the whole file because the component that fills it is created from the scene; Run empties it,
// so expectations cover what happened since the last Run. The last test reads the draw list
// instead and holds a finger down by queueing touches itself.
std::vector<std::string> s_clicks;

// The handlers the test scene's buttons are bound to.
class UiTestClicks : public Component {
public:
    void OnClickPlay() { s_clicks.push_back("Play"); }
    void OnClickShop() { s_clicks.push_back("Shop"); }
    // The bound argument becomes part of the entry, so 2 is recorded as "Level2" and tells apart
    // buttons that share this handler.
    void OnClickLevel(int n) { s_clicks.push_back("Level" + std::to_string(n)); }
};
// Initialising this constant registers the type and its handlers before any test runs, so that
// scenes can refer to them by name.
const bool s_registered = Registry::Type<UiTestClicks>("UiTestClicks")
                              .Handler("OnClickPlay", &UiTestClicks::OnClickPlay)
                              .Handler("OnClickShop", &UiTestClicks::OnClickShop)
                              .Handler("OnClickLevel", &UiTestClicks::OnClickLevel)
                              .Done();

// A 400 x 200 button in the middle of the reference screen: x 340..740, y 860..1060.
json ButtonObject(const std::string& name, json onClick, json extra = json::array()) {
    // The order matters: PressLineFailsTheRunNamingTheHandler changes the Button as components[2],
    // so extra components go behind these three.
    json components = json::array({{{"type", "RectTransform"}, {"sizeDelta", {400, 200}}},
                                   {{"type", "Image"}, {"shape", 1}},
                                   {{"type", "Button"}, {"onClick", onClick}}});
    for (auto& c : extra)
        components.push_back(c);
    // The label's anchors span its parent and its sizeDelta is zero, so it covers the whole button
    // and a touch has to get through it.
    return {
        {"name", name},
        {"components", components},
        {"children",
         {{{"name", "Label"},
           {"components",
            {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
             {{"type", "Text"}, {"text", name}, {"alignment", "MiddleCenter"}}}}}}}};
}

// The target is the object named Canvas, which carries UiTestClicks in MenuScene. A null argument
// leaves "arg" out of the call altogether.
json Bind(const std::string& handler, json arg = nullptr) {
    json call = {{"target", "Canvas"}, {"handler", handler}};
    if (!arg.is_null()) call["arg"] = arg;
    return json::array({call});
}

// The buttons become children of the canvas in the given order, and a later one is drawn over an
// earlier one.
json MenuScene(json buttons) {
    json canvas = {{"name", "Canvas"},
                   {"components",
                    {{{"type", "RectTransform"}},
                     {{"type", "Canvas"}},
                     {{"type", "CanvasScaler"}},
                     {{"type", "UiTestClicks"}}}},
                   {"children", buttons}};
    json eventSystem = {{"name", "EventSystem"}, {"components", {{{"type", "EventSystem"}}}}};
    return {{"objects", {canvas, eventSystem}}};
}

// Holds one running game at a time. A test calls Run first, since game, input and swipe are null
// until then, and may call it again for a fresh game.
class UiModuleTest : public ::testing::Test {
protected:
    void Run(json scene) {
        s_clicks.clear();
        game = std::make_unique<TestGame>(std::vector<TestScene>{{"Menu", std::move(scene)}});
        input = game->app().AddModule(std::make_unique<InputModule>());
        input->RegisterScriptCommands(game->app());
        game->app().AddModule(std::make_unique<UiModule>())->RegisterScriptCommands(game->app());
        game->Start();
        // At the reference size, script coordinates and canvas units agree. The size is set
        // through a static call and one test changes it, so it is set again for each game.
        Canvas::SetScreenSize({1080, 1920});
        swipe = std::make_shared<SwipeGestureRecognizer>();
        // Only a finished swipe counts; the other states of the recognizer are ignored.
        swipe->SetStateHandler([this](GestureRecognizer& r) {
            if (r.State() == GestureState::Ended) ++swipes;
        });
        input->gestures().Register(swipe);
        game->Frame();
    }
    // The frames have to outlast the action, the longest being a swipe of 0.15 seconds, because
    // tests look at the result right after this returns.
    void Line(json line) {
        game->app().script().Append(std::move(line));
        game->Frames(20);
    }
    void Tap(float x, float y) { Line({{"do", "tap"}, {"at", {x, y}}}); }
    GameObject* Find(const char* path) { return game->world().Find(path); }

    std::unique_ptr<TestGame> game;
    // Points to a module that was handed to the game's app, so it is good only until the next Run
    // replaces the game.
    InputModule* input = nullptr;
    std::shared_ptr<SwipeGestureRecognizer> swipe;
    // Run does not reset this count; the test that reads it calls Run once.
    int swipes = 0;
};

TEST_F(UiModuleTest, TapHitsTheTopMostButtonThroughItsLabelAndRespectsCanvasGroups) {
    struct Case {
        const char* name;
        bool shopActive;
        json shopGroup;  // CanvasGroup fields on the upper button, or null for none
        std::vector<std::string> clicks;
    };
    // Both buttons cover the same rectangle and Shop comes second, so "Play" in the result means
    // the touch went past Shop, and an empty list means Shop stopped it without a click.
    const Case cases[] = {
        {"the later button draws on top", true, nullptr, {"Shop"}},
        {"an inactive button is not there", false, nullptr, {"Play"}},
        {"a group that does not block lets the touch through", true, {{"blocksRaycasts", false}}, {"Play"}},
        {"a group that is not interactable swallows the touch", true, {{"interactable", false}}, {}},
        {"a transparent group still takes touches", true, {{"alpha", 0.0}}, {"Shop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json extra = json::array();
        if (!c.shopGroup.is_null()) {
            // The case is const, so the type is added to a copy of its fields.
            json group = c.shopGroup;
            group["type"] = "CanvasGroup";
            extra.push_back(group);
        }
        json shop = ButtonObject("Shop", Bind("OnClickShop"), extra);
        shop["active"] = c.shopActive;
        Run(MenuScene({ButtonObject("Play", Bind("OnClickPlay")), shop}));
        Tap(540, 960);
        EXPECT_EQ(s_clicks, c.clicks);
        // At y 1100 the tap is above the buttons' upper edge at 1060, so the list must stay as it
        // was.
        Tap(540, 1100);  // beside both buttons
        EXPECT_EQ(s_clicks, c.clicks);
    }
}

TEST_F(UiModuleTest, ACanvasOfHigherSortingOrderIsOnTopWhereverItIsInTheScene) {
    json scene = MenuScene({ButtonObject("Play", Bind("OnClickPlay"))});
    json popup = {
        {"name", "Popup"},
        {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}, {"sortingOrder", 5}}}},
        {"children",
         {ButtonObject("Shop", json::array({{{"target", "Canvas"}, {"handler", "OnClickShop"}}}))}}};
    // Placed first, the popup would lie under the other canvas if scene order alone decided.
    scene["objects"].insert(scene["objects"].begin(), popup);
    Run(scene);
    Tap(540, 960);
    EXPECT_THAT(s_clicks, ElementsAre("Shop"));
    // With no sorting order above the other canvas's, scene order decides again, and Canvas comes
    // after Popup.
    Find("Popup")->GetComponent<Canvas>()->SetSortingOrder(0);
    Tap(540, 960);
    EXPECT_THAT(s_clicks, ElementsAre("Shop", "Play"));
}

TEST_F(UiModuleTest, ATouchThatBeginsOnAButtonNeverBecomesASwipe) {
    Run(MenuScene({ButtonObject("Play", Bind("OnClickPlay"))}));
    // The finger goes from x 540 to 940, past the button's right edge at 740.
    Line({{"do", "swipe"}, {"from", {540, 960}}, {"delta", {400, 0}}, {"seconds", 0.15}});
    EXPECT_EQ(swipes, 0);
    EXPECT_THAT(s_clicks, IsEmpty()) << "lifted off the button: no click";
    // The same movement at y 300 starts below the button, whose lower edge is at 860, and so
    // counts as a swipe.
    Line({{"do", "swipe"}, {"from", {540, 300}}, {"delta", {400, 0}}, {"seconds", 0.15}});
    EXPECT_EQ(swipes, 1);
    // A finger that slides a little but lifts on the button clicks it, and is no swipe either.
    Line({{"do", "swipe"}, {"from", {500, 960}}, {"delta", {100, 0}}, {"seconds", 0.1}});
    EXPECT_EQ(swipes, 1);
    EXPECT_THAT(s_clicks, ElementsAre("Play"));
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), Find("Canvas/Play"));
}

TEST_F(UiModuleTest, TouchesAreLetterboxedIntoScreensOfAnotherShape) {
    Run(MenuScene({ButtonObject("Play", Bind("OnClickPlay"))}));
    Tap(540, 1050);
    EXPECT_THAT(s_clicks, ElementsAre("Play"));
    // On a 720 x 1600 screen the canvas is 2400 units tall and the button spans screen y 733..867;
    // the reference screen sits in it at 2/3 scale, 160 px up: reference y 860..1060.
    Canvas::SetScreenSize({720, 1600});
    // 1050 * 2/3 + 160 = 860, just inside the button's upper edge at 867.
    Tap(540, 1050);  // stretched over the screen, this would land at 875, above the button
    EXPECT_THAT(s_clicks, ElementsAre("Play", "Play"));
    // This lands at 1075 * 2/3 + 160, about 877, above the button; the next at 845 * 2/3 + 160,
    // about 723, below it.
    Tap(540, 1075);
    Tap(540, 845);
    EXPECT_THAT(s_clicks, ElementsAre("Play", "Play"));
}

TEST_F(UiModuleTest, PressLineByHandlerAndByObject) {
    // Comes before the other two OnClickLevel buttons, so the press line has to pass over a button
    // that its group makes not interactable.
    json locked = ButtonObject("Locked", Bind("OnClickLevel", 1),
                               json::array({{{"type", "CanvasGroup"}, {"interactable", false}}}));
    json second = ButtonObject("Second", Bind("OnClickLevel", 2));
    json third = ButtonObject("Third", Bind("OnClickLevel", 3));
    Run(MenuScene({ButtonObject("Play", Bind("OnClickPlay")), locked, second, third}));

    // The handler alone picks the first button that can be pressed, Second; adding an object
    // narrows the choice to Third. The handler may also be written with its type in front.
    Line({{"do", "press"}, {"handler", "OnClickLevel"}});
    Line({{"do", "press"}, {"handler", "OnClickLevel"}, {"object", "Third"}});
    Line({{"do", "press"}, {"handler", "UiTestClicks.OnClickPlay"}});
    EXPECT_THAT(s_clicks, ElementsAre("Level2", "Level3", "Play"));
    // A scripted press selects the button, as a touch does.
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), Find("Canvas/Play"));
    EXPECT_FALSE(game->app().Failed());
}

TEST_F(UiModuleTest, PressLineFailsTheRunNamingTheHandler) {
    struct Case {
        json line;
        const char* message;
    };
    // In turn: a handler no button is bound to, a handler bound only on another object, a handler
    // whose one button is not interactable, and a line without a handler.
    const Case cases[] = {
        {{{"do", "press"}, {"handler", "OnClickMissing"}}, "'OnClickMissing'"},
        {{{"do", "press"}, {"handler", "OnClickShop"}, {"object", "Play"}},
         "'OnClickShop' on an object named 'Play'"},
        {{{"do", "press"}, {"handler", "OnClickShop"}}, "bound to 'OnClickShop'"},
        {{{"do", "press"}}, "needs \"handler\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.dump());
        json locked = ButtonObject("Locked", json::array());
        // Index 2 is the Button in ButtonObject's list. Here the button itself is switched off,
        // not a group around it.
        locked["components"][2]["interactable"] = false;
        locked["components"][2]["onClick"] = Bind("OnClickShop");
        Run(MenuScene({ButtonObject("Play", Bind("OnClickPlay")), locked}));
        test_support::ExpectErrorLog(c.message);
        // Recording starts after Run, so the messages of loading the scene are not among the lines
        // checked.
        LogCapture::StartRecording();
        Line(c.line);
        const auto lines = LogCapture::Recorded();
        LogCapture::StopRecording();
        EXPECT_TRUE(game->app().Failed());
        EXPECT_THAT(lines, ::testing::Contains(HasSubstr(c.message)));
        EXPECT_THAT(s_clicks, IsEmpty());
    }
}

TEST_F(UiModuleTest, ABindingToAHandlerTheTargetLacksIsALoadError) {
    // Run is not used, as it expects a game that starts, so the list is cleared by hand.
    s_clicks.clear();
    TestGame broken({{"Menu", MenuScene({ButtonObject("Play", Bind("OnClickNope"))})}});
    // One failed load logs two errors, the broken field and then the scene as a whole, and both
    // are announced beforehand.
    test_support::ExpectErrorLog("field 'Button.onClick'");
    test_support::ExpectErrorLog("the start scene could not be loaded");
    LogCapture::StartRecording();
    EXPECT_FALSE(broken.app().Start());
    const auto lines = LogCapture::Recorded();
    LogCapture::StopRecording();
    ASSERT_FALSE(lines.empty());
    // The lines are joined because file, object path, field and handler need not all stand in the
    // same one.
    std::string all;
    for (const auto& l : lines)
        all += l + "\n";
    EXPECT_THAT(all, HasSubstr("Menu.json"));
    EXPECT_THAT(all, HasSubstr("Canvas/Play"));
    EXPECT_THAT(all, HasSubstr("onClick"));
    EXPECT_THAT(all, HasSubstr("OnClickNope"));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Bounds of the vertices of one batch of the draw list.
Vec4 BatchBounds(const UiDrawList& list, const UiBatch& batch) {
    // x and y hold the minimum, z and w the maximum. They start the wrong way round so that the
    // first vertex replaces them; a batch without indices would return them unchanged.
    Vec4 b(1e9f, 1e9f, -1e9f, -1e9f);
    for (uint32_t i = batch.firstIndex; i < batch.firstIndex + batch.indexCount; ++i) {
        // The batch is a range of indices, each of which leads to a vertex.
        const Vec2 p = list.vertices()[list.indices()[i]].position;
        b = {std::min(b.x, p.x), std::min(b.y, p.y), std::max(b.z, p.x), std::max(b.w, p.y)};
    }
    return b;
}

TEST_F(UiModuleTest, DrawListHasTheRoundedButtonUnderItsLabelFadedByItsGroupAndShrunkWhilePressed) {
    json play =
        ButtonObject("Play", Bind("OnClickPlay"), json::array({{{"type", "CanvasGroup"}, {"alpha", 0.5}}}));
    Run(MenuScene({play}));
    auto* ui = game->app().GetModule<UiModule>();
    ui->BuildDrawList();
    const UiDrawList& list = ui->drawList();
    ASSERT_EQ(list.batches().size(), 2u);  // the rounded mask, then the glyph atlas
    const UiBatch& shape = list.batches()[0];
    // Nine quads of two triangles each, 54 indices in all.
    EXPECT_EQ(shape.indexCount, 9u * 6u);
    const Vec4 bounds = BatchBounds(list, shape);
    // The button is 400 wide about x 540 and 200 tall about y 960, hence 340 on the left and 1060
    // at the top.
    EXPECT_NEAR(bounds.x, 340, 0.01f);
    EXPECT_NEAR(bounds.w, 1060, 0.01f);
    const Vec4 label = BatchBounds(list, list.batches()[1]);
    EXPECT_GT(label.x, bounds.x);
    EXPECT_LT(label.z, bounds.z);
    // The bounds are those of the drawn letters, which need not lie evenly about the middle of the
    // line, hence the wide tolerance.
    EXPECT_NEAR((label.y + label.w) / 2, 960, 15.0f);  // centred
    // The group's alpha reaches both batches, the button's shape and its label.
    for (const UiVertex& v : list.vertices())
        EXPECT_NEAR(v.color.w, 0.5f, 1e-5f);

    // A finger held on the button: 95% of its size about its centre, tinted darker.
    input->QueuePlatformTouch(1, InputModule::Phase::Down, {540, 960});
    game->Frames(10);
    ui->BuildDrawList();
    const Vec4 pressed = BatchBounds(ui->drawList(), ui->drawList().batches()[0]);
    // 380 units, from 350 to 730, so the centre stays at 540.
    EXPECT_NEAR(pressed.z - pressed.x, 400 * 0.95f, 0.01f);
    EXPECT_NEAR((pressed.x + pressed.z) / 2, 540, 0.01f);
    EXPECT_LT(ui->drawList().vertices()[0].color.x, 0.8f);
    EXPECT_THAT(s_clicks, IsEmpty());
    // The same touch id as in the Down phase, so this lifts the finger that is holding the button,
    // and only now does the click come.
    input->QueuePlatformTouch(1, InputModule::Phase::Up, {540, 960});
    game->Frames(2);
    EXPECT_THAT(s_clicks, ElementsAre("Play"));
}

}  // namespace
}  // namespace vx
