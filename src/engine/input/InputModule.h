#pragma once
// The touches of a run and the gesture kit that reads them, as one loop module.
//
// Each frame, first thing: the touch set starts a new frame at the current real time, the
// platform's touches of the frame come in (the window's mouse and fingers, or the headless
// script's fingers), the UI claims the touches that went down on its buttons, and then the
// gesture recognizers run. The module is the current gesture kit's owner for the run.
//
// Script lines it carries out (positions in reference pixels, 1080x1920, origin bottom left):
//   {"do": "swipe", "from": [x, y], "delta": [dx, dy], "seconds": s}
//       one finger goes down at `from`, moves evenly to `from + delta` over `s` seconds of real
//       time (one position per frame) and lifts there;
//   {"do": "tap", "at": [x, y]}
//       a finger goes down at `at` and lifts there the next frame.

#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "engine/EngineModule.h"
#include "engine/input/GestureKit.h"
#include "engine/input/TouchInput.h"

namespace vx {

class InputModule final : public EngineModule {
public:
    /// Reference resolution of touch positions.
    static constexpr float c_referenceWidth = 1080.0f;
    static constexpr float c_referenceHeight = 1920.0f;

    InputModule();
    ~InputModule() override;

    /// Registers the script's "swipe" and "tap" commands with the run.
    void RegisterScriptCommands(App& app);

    /// Called every frame after the touches arrive and before the recognizers run (the UI claims
    /// its touches here).
    using Claimer = std::function<void(TouchInput&)>;
    void AddClaimer(Claimer claimer) { m_claimers.push_back(std::move(claimer)); }

    /// The platform's touches of the coming frame (the window's mouse and fingers) go through
    /// here between frames; they are applied in order at the start of the next frame.
    enum class Phase { Down, Move, Up, Cancel };
    void QueuePlatformTouch(TouchId id, Phase phase, glm::vec2 position);

    TouchInput& touches() { return m_touches; }
    GestureKit& gestures() { return m_gestures; }

    void OnFrameBegin() override;
    void OnSceneUnloading() override;
    bool IsBusy() const override { return !m_fingers.empty(); }

    /// Script line parsers, public for tests: "" or the reason the line is wrong.
    std::string StartSwipe(const nlohmann::json& line);
    std::string StartTap(const nlohmann::json& line);

private:
    struct ScriptedFinger {
        TouchId id = 0;
        glm::vec2 from{0}, delta{0};
        double seconds = 0;
        double startTime = -1;  // real time at which it went down; < 0: not down yet
    };
    struct PlatformEvent {
        TouchId id;
        Phase phase;
        glm::vec2 position;
    };

    void StepFingers(double now);

    TouchInput m_touches;
    GestureKit m_gestures;
    std::vector<ScriptedFinger> m_fingers;
    std::vector<PlatformEvent> m_platformEvents;
    std::vector<Claimer> m_claimers;
    TouchId m_nextScriptId = 1000;
};

}  // namespace vx
