#pragma once
// Test components. `Recorder` writes every lifecycle call it receives to one shared call log,
// as "label.Hook" ("ctor" for its construction, before its label is known); it is registered as
// "EngineTestRecorder" so scene files can place it. `Scripted` runs what a test hands it.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"

namespace vx::test_support {

class CallLog {
public:
    static void Add(std::string line);
    static void Clear();
    static const std::vector<std::string>& Lines();
    /// The lines without the per-step hooks (FixedUpdate, Update, LateUpdate).
    static std::vector<std::string> WithoutSteps();
    /// The hooks one label received, in order.
    static std::vector<std::string> Of(const std::string& label);
    /// As Of, without the per-step hooks.
    static std::vector<std::string> EventsOf(const std::string& label);
};

/// The scene-file form of a recorder with `label`, for a scene's "components" list.
inline nlohmann::json RecorderJson(const std::string& label) {
    return {{"type", "EngineTestRecorder"}, {"m_label", label}};
}

class Recorder : public Component {
public:
    Recorder() { CallLog::Add("ctor"); }
    explicit Recorder(std::string label) : m_label(std::move(label)) { CallLog::Add("ctor"); }

    std::string m_label = "R";
    Ref<GameObject> m_target;
    Ref<Recorder> m_peer;
    int m_pings = 0;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Ping() {
        ++m_pings;
        Note("Ping");
    }

private:
    void Note(const char* hook) { CallLog::Add(m_label + "." + hook); }
};

/// Runs the test's functions from its hooks.
class Scripted : public Component {
public:
    using Hook = std::function<void(Scripted&)>;
    Hook onStart, onFixedUpdate, onUpdate, onLateUpdate;

    void Start() override { Run(onStart); }
    void FixedUpdate() override { Run(onFixedUpdate); }
    void Update() override { Run(onUpdate); }
    void LateUpdate() override { Run(onLateUpdate); }

private:
    void Run(const Hook& hook) {
        if (hook) hook(*this);
    }
};

}  // namespace vx::test_support
