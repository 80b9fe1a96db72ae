#include "engine/ui/UiModule.h"

#include "engine/App.h"
#include "engine/HeadlessScript.h"
#include "engine/input/InputModule.h"
#include "engine/input/ReferenceScreen.h"
#include "engine/input/TouchInput.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiScene.h"

namespace vx {
namespace {

Vec2 TouchToScreen(Vec2 reference) {
    return ReferenceToScreen(reference, Canvas::ScreenSize());
}

}  // namespace

UiModule::UiModule(std::unique_ptr<UiRenderer> renderer)
    : m_renderer(renderer ? std::move(renderer) : std::make_unique<NullUiRenderer>()) {
}

UiModule::~UiModule() = default;

void UiModule::RegisterScriptCommands(App& app) {
    app.script().RegisterCommand("press", [this](const nlohmann::json& line) { return PressLine(line); });
}

void UiModule::OnStart(App& app) {
    m_app = &app;
    if (auto* input = app.GetModule<InputModule>())
        input->AddClaimer([this](TouchInput& touches) { HandleTouches(touches); });
    // With a renderer the UI draws as its overlay, after the 3D scene and before the picture is
    // shown; a renderer that draws for real gets the GL UI renderer unless one was given.
    if (auto* render = app.GetModule<RenderModule>()) {
        m_drawsAsOverlay = true;
        if (render->renderer().draws() && !m_renderer->WantsDrawList()) m_renderer = MakeGlUiRenderer();
        // The GL context is current from the renderer's start on: the UI shader is built now, with
        // the scene's own, and not in the middle of the first level's first frame.
        if (render->renderer().draws()) m_renderer->Prepare();
        render->AddOverlay([this](int width, int height) {
            const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
            if (!m_renderer->WantsDrawList()) return;
            BuildDrawList();
            m_renderer->Draw(m_drawList, screen);
        });
    }
}

void UiModule::HandleTouches(TouchInput& touches) {
    if (!m_app) m_app = App::Current();
    if (!m_app) return;
    // Fingers that went away without a lift we saw (a new frame dropped them).
    std::erase_if(m_pressed, [&](auto& entry) {
        if (touches.Find(entry.first)) return false;
        if (Button* b = entry.second.Get()) b->OnPointerUp();
        return true;
    });
    bool haveScene = false;
    UiScene scene;
    auto sceneNow = [&]() -> const UiScene& {
        if (!haveScene) {
            scene = UiScene::Collect(m_app->world());
            haveScene = true;
        }
        return scene;
    };
    // Copies: a click handler may start or end touches of its own (none do today).
    const std::vector<Touch> list = touches.Touches();
    for (const Touch& touch : list) {
        if (touch.isNew && !touch.claimedByUi) {
            Button* b = sceneNow().ButtonAt(TouchToScreen(touch.startPosition));
            if (b && b->IsInteractable()) {
                touches.Claim(touch.id);
                b->OnPointerDown();
                m_pressed[touch.id] = b;
            }
        }
        auto it = m_pressed.find(touch.id);
        if (it == m_pressed.end()) continue;
        Button* b = it->second.Get();
        if (!b) {
            m_pressed.erase(it);
            continue;
        }
        if (touch.phase == TouchPhase::Cancelled) {
            b->OnPointerUp();
            m_pressed.erase(it);
            continue;
        }
        const bool over = sceneNow().ButtonAt(TouchToScreen(touch.position)) == b;
        b->OnPointerMove(over);
        if (touch.phase == TouchPhase::Ended) {
            b->OnPointerUp();
            m_pressed.erase(it);
            if (over) b->Press();
            haveScene = false;  // the click may have changed the menus
        }
    }
}

std::string UiModule::PressLine(const nlohmann::json& line) {
    auto handler = line.find("handler");
    if (handler == line.end() || !handler->is_string() || handler->get<std::string>().empty())
        return "needs \"handler\": the name of a button's click handler";
    std::string object;
    if (auto it = line.find("object"); it != line.end()) {
        if (!it->is_string()) return "\"object\" must be an object name";
        object = it->get<std::string>();
    }
    App* app = m_app ? m_app : App::Current();
    if (!app) return "no run";
    const std::string name = handler->get<std::string>();
    for (Button* b : app->world().FindObjectsOfType<Button>()) {
        if (!object.empty() && b->gameObject().name() != object && b->gameObject().Path() != object) continue;
        if (!b->IsInteractable() || !b->onClick().IsBoundTo(name)) continue;
        b->Press();
        return {};
    }
    std::string message = "no active, interactable button has its click bound to '" + name + "'";
    if (!object.empty()) message += " on an object named '" + object + "'";
    return message;
}

void UiModule::BuildDrawList() {
    m_drawList.Clear();
    App* app = m_app ? m_app : App::Current();
    if (!app) return;
    Font::BeginFrameAll();
    const UiScene scene = UiScene::Collect(app->world());
    for (const auto& node : scene.nodes())
        node.graphic->Populate(m_drawList, node.drawFrame, node.group.alpha);
}

void UiModule::OnRender() {
    if (m_drawsAsOverlay || !m_renderer->WantsDrawList()) return;
    BuildDrawList();
    m_renderer->Draw(m_drawList, Canvas::ScreenSize());
}

void UiModule::OnSceneUnloading() {
    // The buttons go with the scene; the fingers on them stay claimed until they lift.
    m_pressed.clear();
}

}  // namespace vx
