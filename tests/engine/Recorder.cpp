/*
 * Holds the one list of lines that all recorders write to, and the filters through which tests
 * read it. Lines stand in call order and stay until Clear, so a test that wants only its own calls
 * must clear first.
 */
#include "engine/Recorder.h"

#include <algorithm>

namespace vx::test_support {

namespace {
std::vector<std::string> s_lines;

const bool s_registered = Registry::Type<Recorder>("EngineTestRecorder")
                              .Field("m_label", &Recorder::m_label)
                              .Field("m_target", &Recorder::m_target)
                              .Field("m_peer", &Recorder::m_peer)
                              .Handler("Ping", &Recorder::Ping)
                              .Done();

// The dot keeps hook names whole: "R.LateUpdate" does not end in ".Update".
bool IsStep(const std::string& line) {
    for (const char* hook : {".FixedUpdate", ".Update", ".LateUpdate"})
        if (line.ends_with(hook)) return true;
    return false;
}
}  // namespace

void CallLog::Add(std::string line) {
    s_lines.push_back(std::move(line));
}
void CallLog::Clear() {
    s_lines.clear();
}
// Refers to the live list, which later calls change; copy it to keep a snapshot.
const std::vector<std::string>& CallLog::Lines() {
    return s_lines;
}

std::vector<std::string> CallLog::WithoutSteps() {
    std::vector<std::string> out;
    std::copy_if(s_lines.begin(), s_lines.end(), std::back_inserter(out), [](auto& l) { return !IsStep(l); });
    return out;
}

// The dot in the prefix keeps label "A" from taking "AB.Start". "ctor" has no dot, so it matches
// no label.
std::vector<std::string> CallLog::Of(const std::string& label) {
    std::vector<std::string> out;
    for (auto& l : s_lines)
        if (l.starts_with(label + ".")) out.push_back(l.substr(label.size() + 1));
    return out;
}

std::vector<std::string> CallLog::EventsOf(const std::string& label) {
    std::vector<std::string> out = Of(label);
    // Of has cut off the dot that IsStep looks for.
    std::erase_if(out, [](auto& hook) { return IsStep("." + hook); });
    return out;
}

}  // namespace vx::test_support
