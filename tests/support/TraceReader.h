#pragma once
// Reading a run's trace file (one JSON object a line) in tests.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vx::test_support {

/// Every line of the trace file, in order; a line that is not JSON throws, failing the test.
inline std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

/// The lines of one kind ("log", "save", "scene_load", ...), in order.
inline std::vector<nlohmann::json> OfKind(const std::vector<nlohmann::json>& trace, std::string_view kind) {
    std::vector<nlohmann::json> out;
    for (const auto& line : trace)
        if (line.value("kind", "") == kind) out.push_back(line);
    return out;
}

}  // namespace vx::test_support
