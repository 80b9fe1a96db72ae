#pragma once
// The touches of a run and the gesture kit that reads them, as one loop module.
//
// Touches are read at input moments: at the start of a physics step, for what happened up to
// that step's time, and once after the frame's steps, for the rest of the frame. In each moment
// the touch set starts a new round at the moment's real time, the touches due come in (the
// window's mouse and fingers by their own time stamps, the headless script's fingers at the step
// times), the UI claims the touches that went down on its buttons, and the gesture recognizers
// run. A swipe is thereby recognised at the step its stroke reaches, and the push it gives meets
// the physics at that step whatever the frame rate. A moment with nothing to read is skipped.
// The module is the current gesture kit's owner for the run.
//
// Script lines it carries out (positions in reference pixels, 1080x1920, origin bottom left):
//   {"do": "swipe", "from": [x, y], "delta": [dx, dy], "seconds": s}
//       one finger goes down at `from` at the line's time, moves evenly to `from + delta` over
//       `s` seconds of game time (one position per physics step) and lifts there;
//   {"do": "tap", "at": [x, y]}
//       a finger goes down at `at` and lifts there one physics step later.

#include <functional>
#include <limits>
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
    /// here between frames; they are applied in order in the next frame, each at the first input
    /// moment at or after `time` (real seconds, as `Time::realtimeSinceStartup` counts them; not
    /// a finite number: at the next frame's first moment).
    enum class Phase { Down, Move, Up, Cancel };
    void QueuePlatformTouch(TouchId id, Phase phase, glm::vec2 position,
                            double time = std::numeric_limits<double>::quiet_NaN());

    TouchInput& touches() { return m_touches; }
    GestureKit& gestures() { return m_gestures; }

    void OnStepBegin(double stepTime) override;
    void OnStepsDone() override;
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
        /// Game time at which it goes down (the line's time).
        double startTime = 0;
        bool down = false;
    };
    struct PlatformEvent {
        TouchId id;
        Phase phase;
        glm::vec2 position;
        double time;
    };

    /// Real time of game time `gameTime` within the current frame.
    double RealTimeOf(double gameTime) const;
    /// One input moment at real time `now`; the script's fingers move only at step moments
    /// (`stepTime` is the step's game time, or NaN).
    void RunMoment(double now, double stepTime);
    void StepFingers(double stepTime);

    TouchInput m_touches;
    GestureKit m_gestures;
    std::vector<ScriptedFinger> m_fingers;
    std::vector<PlatformEvent> m_platformEvents;
    std::vector<Claimer> m_claimers;
    /// The script's fingers take ids from here up; the platform's stay below.
    static constexpr TouchId c_firstScriptId = 1000;
    static bool IsScripted(TouchId id) { return id >= c_firstScriptId; }
    /// Times this close count as reached (sums of frame times round).
    static constexpr double c_timeSlack = 1e-6;

    TouchId m_nextScriptId = c_firstScriptId;
};

}  // namespace vx
