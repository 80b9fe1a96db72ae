#pragma once
// The UI as a loop module: every frame it lays out every canvas and draws them after the 3D
// scene (as the render module's overlay when there is one), and it gives the touches that go down on buttons
// to the buttons.
//
// Touches: before the gesture recognizers run, each touch that went down this frame is hit
// tested (top-most widget that catches touches, in drawing order, respecting canvas groups);
// if that widget is an interactable button or lies inside one, the touch is claimed (so it
// never becomes a swipe) and the button is pressed. The button clicks when that touch lifts
// over it again; a touch that slides off and lifts elsewhere, or is cancelled, does not click.
// Touch positions are reference pixels (1080 x 1920) letterboxed into the screen (ReferenceScreen.h).
//
// Script line it carries out:
//   {"do": "press", "handler": "OnClickPlay", "object": NAME (optional)}
//       clicks the first active, interactable button whose click is bound to that handler
//       (on an object of that name, if given); fails the run if there is none.
// The script's "tap" reaches buttons as a finger does, through the input module.

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/EngineModule.h"
#include "engine/Ref.h"
#include "engine/input/Touch.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiRenderer.h"

namespace vx {

class App;
class Button;
class TouchInput;
class UiScene;

class UiModule final : public EngineModule {
public:
    /// Null: draws nothing (headless).
    explicit UiModule(std::unique_ptr<UiRenderer> renderer = nullptr);
    ~UiModule() override;

    /// Registers the script's "press" command with the run.
    void RegisterScriptCommands(App& app);

    void OnStart(App& app) override;
    void OnRender() override;
    void OnSceneUnloading() override;

    /// The claimer run by the input module each frame (public for tests).
    void HandleTouches(TouchInput& touches);
    /// The "press" line: "" or the reason it failed.
    std::string PressLine(const nlohmann::json& line);
    /// The triangles of the last frame drawn (empty with the null renderer).
    const UiDrawList& drawList() const { return m_drawList; }
    /// Builds this frame's draw list without drawing it (tests, screenshots).
    void BuildDrawList();

private:
    std::unique_ptr<UiRenderer> m_renderer;
    std::map<TouchId, Ref<Button>> m_pressed;
    UiDrawList m_drawList;
    App* m_app = nullptr;
    bool m_drawsAsOverlay = false;
};

}  // namespace vx
