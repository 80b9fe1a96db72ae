#pragma once
// The script of a run: JSON lines, each {"t": seconds of game time, "do": command, ...}.
// Lines act in order, each once the game time has reached its "t"; a line without "t" acts right
// after the one before it. Commands are registered by the modules that carry them out (the
// engine: invoke, quit; input: swipe, tap; UI: press; services: ad, clock). A line that cannot
// be carried out fails the run with a message naming the line.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vx {

class HeadlessScript {
public:
    using Json = nlohmann::json;
    /// Carries out one line; returns "" or the reason it could not.
    using Command = std::function<std::string(const Json& line)>;

    void RegisterCommand(std::string name, Command command);

    /// Reads the file; false with the reason (file and line number) if a line is not a JSON
    /// object with a "do" text and an optional numeric "t".
    bool Load(const std::filesystem::path& file, std::string* error);
    /// Adds a line (tests).
    void Append(Json line);
    /// Every command used is registered; false with the line named otherwise.
    bool Validate(std::string* error) const;

    /// Carries out the lines that are due at game time `now`. Returns "" or the failure.
    std::string RunDue(double now);
    bool Exhausted() const { return m_next >= m_lines.size(); }
    /// Game time at which the last line acted.
    double lastActionTime() const { return m_lastAction; }

private:
    struct Line {
        Json json;
        std::optional<double> t;
        int number;
    };
    std::string m_file;
    std::vector<Line> m_lines;
    size_t m_next = 0;
    double m_lastAction = 0;
    std::map<std::string, Command> m_commands;
};

}  // namespace vx
