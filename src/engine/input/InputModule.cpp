#include "engine/input/InputModule.h"

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/HeadlessScript.h"
#include "engine/Time.h"

namespace vx {
namespace {

// Reads a two-number array field; "" or what is wrong with it.
std::string ReadPoint(const nlohmann::json& line, const char* field, glm::vec2& out) {
    auto it = line.find(field);
    if (it == line.end()) return std::string("missing \"") + field + "\"";
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
        return std::string("\"") + field + "\" must be an array of two numbers";
    out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    if (!std::isfinite(out.x) || !std::isfinite(out.y))
        return std::string("\"") + field + "\" must be finite";
    return {};
}

// A script line's time: its "t", or now for a line without one.
double LineTime(const nlohmann::json& line) {
    auto t = line.find("t");
    return t != line.end() && t->is_number() ? t->get<double>() : Time::time();
}

}  // namespace

InputModule::InputModule() {
    GestureKit::SetCurrent(&m_gestures);
    TouchInput::SetCurrent(&m_touches);
}

InputModule::~InputModule() {
    // Cleared only if it still points here, so a module that has since made its own kit current
    // keeps it.
    if (GestureKit::Current() == &m_gestures) GestureKit::SetCurrent(nullptr);
    if (TouchInput::Current() == &m_touches) TouchInput::SetCurrent(nullptr);
}

void InputModule::RegisterScriptCommands(App& app) {
    app.script().RegisterCommand("swipe", [this](const nlohmann::json& line) { return StartSwipe(line); });
    app.script().RegisterCommand("tap", [this](const nlohmann::json& line) { return StartTap(line); });
}

void InputModule::QueuePlatformTouch(TouchId id, Phase phase, glm::vec2 position, double time) {
    m_platformEvents.push_back({id, phase, position, time});
}

std::string InputModule::StartSwipe(const nlohmann::json& line) {
    ScriptedFinger finger;
    if (auto error = ReadPoint(line, "from", finger.from); !error.empty()) return "swipe: " + error;
    if (auto error = ReadPoint(line, "delta", finger.delta); !error.empty()) return "swipe: " + error;
    auto seconds = line.find("seconds");
    if (seconds != line.end()) {
        if (!seconds->is_number() || !(seconds->get<double>() >= 0) || !std::isfinite(seconds->get<double>()))
            return "swipe: \"seconds\" must be a number of at least 0";
        finger.seconds = seconds->get<double>();
    } else {
        finger.seconds = 0.15;
    }
    finger.startTime = LineTime(line);
    finger.id = m_nextScriptId++;
    m_fingers.push_back(finger);
    return {};
}

std::string InputModule::StartTap(const nlohmann::json& line) {
    ScriptedFinger finger;
    if (auto error = ReadPoint(line, "at", finger.from); !error.empty()) return "tap: " + error;
    finger.startTime = LineTime(line);
    finger.id = m_nextScriptId++;
    finger.seconds = 0;
    m_fingers.push_back(finger);
    return {};
}

void InputModule::StepFingers(double stepTime) {
    const double now = RealTimeOf(stepTime);
    for (auto& finger : m_fingers) {
        if (stepTime + c_timeSlack < finger.startTime) continue;  // its line's time is still ahead
        const double elapsed = std::max(0.0, stepTime - finger.startTime);
        const float k =
            finger.seconds <= 0 ? 1.0f : static_cast<float>(std::min(1.0, elapsed / finger.seconds));
        const glm::vec2 position = finger.from + finger.delta * k;
        if (!finger.down) {
            // Down where the stroke begins, already as far along it as the step's time says;
            // even a zero-length swipe or a tap lifts only at the next step, so the press is
            // seen for a whole step.
            m_touches.BeginTouch(finger.id, finger.from, now);
            if (position != finger.from) m_touches.MoveTouch(finger.id, position, now);
            finger.down = true;
            continue;
        }
        if (k >= 1.0f) {
            m_touches.EndTouch(finger.id, position, now);
            finger.seconds = -1;  // done
        } else {
            m_touches.MoveTouch(finger.id, position, now);
        }
    }
    std::erase_if(m_fingers, [](const ScriptedFinger& f) { return f.seconds < 0; });
}

double InputModule::RealTimeOf(double gameTime) const {
    // Game time runs with real time inside a frame (the frame's cap and scale aside).
    return Time::realtimeSinceStartup() - (Time::Mutable().time - gameTime);
}

void InputModule::RunMoment(double now, double stepTime) {
    const bool atStep = !std::isnan(stepTime);
    auto due = [&](const PlatformEvent& event) { return !(event.time > now + c_timeSlack); };
    const bool eventsDue = !m_platformEvents.empty() && due(m_platformEvents.front());
    const bool platformTouchListed = std::any_of(m_touches.Touches().begin(), m_touches.Touches().end(),
                                                 [](const Touch& touch) { return !IsScripted(touch.id); });
    // The script's fingers are read at the steps only, so that a swipe meets the same steps
    // whatever the frame rate; between steps only the platform's touches are read.
    const bool scriptedWork = atStep && (!m_fingers.empty() || !m_touches.Touches().empty());
    if (!eventsDue && !platformTouchListed && !scriptedWork) return;

    m_touches.NextFrame(now);
    size_t applied = 0;
    for (; applied < m_platformEvents.size(); ++applied) {
        const PlatformEvent& event = m_platformEvents[applied];
        if (atStep && !due(event)) break;  // in order: what is later waits for a later moment
        const double time = std::isfinite(event.time) ? std::min(event.time, now) : now;
        switch (event.phase) {
            case Phase::Down:
                m_touches.BeginTouch(event.id, event.position, time);
                break;
            case Phase::Move:
                m_touches.MoveTouch(event.id, event.position, time);
                break;
            case Phase::Up:
                m_touches.EndTouch(event.id, event.position, time);
                break;
            case Phase::Cancel:
                m_touches.CancelTouch(event.id);
                break;
        }
    }
    m_platformEvents.erase(m_platformEvents.begin(),
                           m_platformEvents.begin() + static_cast<std::ptrdiff_t>(applied));
    if (atStep) StepFingers(stepTime);
    for (auto& claimer : m_claimers)
        claimer(m_touches);
    m_gestures.Update(m_touches);
}

void InputModule::OnStepBegin(double stepTime) {
    RunMoment(RealTimeOf(stepTime), stepTime);
}

void InputModule::OnStepsDone() {
    RunMoment(Time::realtimeSinceStartup(), std::numeric_limits<double>::quiet_NaN());
}

void InputModule::OnSceneUnloading() {
    // A finger that was down when the scene went keeps going in the next one; only the
    // recognizers of the old scene go, and they unregister themselves.
}

}  // namespace vx
