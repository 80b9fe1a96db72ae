#pragma once
// Parsing JSON that comes from outside the program: content files, settings, scripts, remote
// answers, cached documents and queues on disk.
//
// Every such read goes through ParseJson, which adds two refusals to the JSON grammar:
// - nesting deeper than c_jsonMaxDepth arrays and objects (a document nested a hundred thousand
//   levels would otherwise overflow the stack when it is copied, compared or written out);
// - a number beyond the range of a double (`1e400`).
// Both are answered like a syntax error: no value and a one-line reason, never an exception.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vx {

/// The deepest nesting of arrays and objects accepted; far beyond any file the game writes.
inline constexpr int c_jsonMaxDepth = 256;

/// Parses `text` as one JSON value. On failure returns nullopt and, when `error` is given, sets it
/// to a reason such as "nested deeper than 256 levels (at byte 300)", "number out of range: '1e400'"
/// or the parser's own message ("syntax error while parsing value ... at line 1, column 3").
[[nodiscard]] std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error = nullptr,
                                                      int maxDepth = c_jsonMaxDepth);
/// The same, keeping the keys of objects in the order they were read.
[[nodiscard]] std::optional<nlohmann::ordered_json> ParseOrderedJson(std::string_view text,
                                                                     std::string* error = nullptr,
                                                                     int maxDepth = c_jsonMaxDepth);

/// The byte offset at which `text` first nests deeper than `maxDepth`, or nullopt when it never
/// does. Strings (with their escapes) are skipped; the rest of the grammar is not checked.
std::optional<size_t> FindJsonTooDeep(std::string_view text, int maxDepth = c_jsonMaxDepth);

}  // namespace vx
