/*
 * Holds a run's script as a list of lines and passes each to its registered command as game time
 * advances. Load and Append fill the list, Validate checks it against the commands registered so
 * far, and RunDue moves a cursor that does not go back.
 */
#include "engine/HeadlessScript.h"

#include <fstream>

#include "engine/JsonParse.h"

namespace vx {

void HeadlessScript::RegisterCommand(std::string name, Command command) {
    m_commands[std::move(name)] = std::move(command);
}

// Lines are added to those already held, and the ones read before a bad line stay in the list.
bool HeadlessScript::Load(const std::filesystem::path& file, std::string* error) {
    m_file = file.filename().string();
    std::ifstream in(file);
    if (!in) {
        if (error) *error = "cannot read the script " + file.string();
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Blank lines are counted too, so the number in a message matches the file.
        ++number;
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string reason;
        std::optional<Json> parsed = ParseJson(text, &reason);
        if (!parsed) {
            if (error) *error = m_file + ":" + std::to_string(number) + ": not valid JSON: " + reason;
            return false;
        }
        Json line = std::move(*parsed);
        if (!line.is_object() || !line.contains("do") || !line["do"].is_string()) {
            if (error) *error = m_file + ":" + std::to_string(number) + ": a line needs \"do\": \"command\"";
            return false;
        }
        if (line.contains("t") && !line["t"].is_number()) {
            if (error) *error = m_file + ":" + std::to_string(number) + ": \"t\" must be a number of seconds";
            return false;
        }
        Line l{line, std::nullopt, number};
        if (line.contains("t")) l.t = line["t"].get<double>();
        m_lines.push_back(std::move(l));
    }
    return true;
}

// The line must have a text "do", which Validate and RunDue read without checking. A "t" that is
// not a number is ignored here.
void HeadlessScript::Append(Json line) {
    Line l{line, std::nullopt, static_cast<int>(m_lines.size()) + 1};
    if (line.contains("t") && line["t"].is_number()) l.t = line["t"].get<double>();
    m_lines.push_back(std::move(l));
}

bool HeadlessScript::Validate(std::string* error) const {
    for (auto& l : m_lines) {
        std::string cmd = l.json["do"].get<std::string>();
        if (!m_commands.count(cmd)) {
            if (error) *error = m_file + ":" + std::to_string(l.number) + ": unknown command '" + cmd + "'";
            return false;
        }
    }
    return true;
}

std::string HeadlessScript::RunDue(double now) {
    while (m_next < m_lines.size()) {
        // A line not yet due holds back those after it: with "t" 5 followed by "t" 2, both act at
        // 5 seconds, in order.
        const Line& l = m_lines[m_next];
        // A little slack for rounding, so "t": 1.0 acts in the frame that reaches one second.
        if (l.t && *l.t > now + 1e-6) break;
        // Moved on before the command runs, so a line that fails is not tried again by a later
        // call.
        ++m_next;
        m_lastAction = now;
        std::string cmd = l.json["do"].get<std::string>();
        auto it = m_commands.find(cmd);
        std::string where =
            (m_file.empty() ? std::string("script") : m_file) + ":" + std::to_string(l.number);
        if (it == m_commands.end()) return where + ": unknown command '" + cmd + "'";
        std::string failure = it->second(l.json);
        if (!failure.empty()) return where + ": " + cmd + ": " + failure;
    }
    return {};
}

}  // namespace vx
