/*
 * Feeds platform events and scripted fingers into one touch set, then lets the gesture kit read
 * it. The script commands just check a line and store a finger record, and QueuePlatformTouch just
 * stores an event. OnFrameBegin takes up both lists, platform events first, with one shared real
 * time for the whole frame. StepFingers carries a record from press through moves to lift and then
 * erases it, which is what lets IsBusy turn false.
 */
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
    // Checked after the conversion, because a JSON number such as 1e300 is finite as a double but
    // does not fit a float.
    if (!std::isfinite(out.x) || !std::isfinite(out.y)) return std::string("\"") + field + "\" must be finite";
    return {};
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

void InputModule::QueuePlatformTouch(TouchId id, Phase phase, glm::vec2 position) {
    m_platformEvents.push_back({id, phase, position});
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
    finger.id = m_nextScriptId++;
    m_fingers.push_back(finger);
    return {};
}

std::string InputModule::StartTap(const nlohmann::json& line) {
    ScriptedFinger finger;
    if (auto error = ReadPoint(line, "at", finger.from); !error.empty()) return "tap: " + error;
    finger.id = m_nextScriptId++;
    // With no length in time and a zero delta, StepFingers lifts the finger at `from` on the frame
    // after the press.
    finger.seconds = 0;
    m_fingers.push_back(finger);
    return {};
}

void InputModule::StepFingers(double now) {
    for (auto& finger : m_fingers) {
        if (finger.startTime < 0) {
            // Goes down this frame; even a zero-length swipe or a tap lifts only next frame, so
            // the press is seen for one whole frame.
            m_touches.BeginTouch(finger.id, finger.from, now);
            finger.startTime = now;
            continue;
        }
        const double elapsed = now - finger.startTime;
        // A 0.15 s swipe with delta (0, 300) seen 0.05 s after the press has k = 1/3 and stands at
        // from + (0, 100). The cap at 1 makes a late frame lift exactly at from + delta, and the
        // test for 0 avoids a division by zero.
        const float k = finger.seconds <= 0 ? 1.0f : static_cast<float>(std::min(1.0, elapsed / finger.seconds));
        const glm::vec2 position = finger.from + finger.delta * k;
        if (k >= 1.0f) {
            m_touches.EndTouch(finger.id, position, now);
            // The parsers accept no negative duration, so a negative one is free to mark a
            // finished finger; erasing waits until the loop no longer walks the vector.
            finger.seconds = -1;  // done
        } else {
            m_touches.MoveTouch(finger.id, position, now);
        }
    }
    std::erase_if(m_fingers, [](const ScriptedFinger& f) { return f.seconds < 0; });
}

void InputModule::OnFrameBegin() {
    const double now = Time::realtimeSinceStartup();
    // Must come before the events: it removes last frame's lifted touches and resets the phases,
    // which would wipe out what this frame's events set.
    m_touches.NextFrame(now);
    for (const auto& event : m_platformEvents) {
        switch (event.phase) {
            case Phase::Down: m_touches.BeginTouch(event.id, event.position, now); break;
            case Phase::Move: m_touches.MoveTouch(event.id, event.position, now); break;
            case Phase::Up: m_touches.EndTouch(event.id, event.position, now); break;
            case Phase::Cancel: m_touches.CancelTouch(event.id); break;
        }
    }
    m_platformEvents.clear();
    StepFingers(now);
    for (auto& claimer : m_claimers) claimer(m_touches);
    m_gestures.Update(m_touches);
}

void InputModule::OnSceneUnloading() {
    // A finger that was down when the scene went keeps going in the next one; only the
    // recognizers of the old scene go, and they unregister themselves.
}

}  // namespace vx
