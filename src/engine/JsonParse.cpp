/*
 * Turns JSON text into a value or a short reason. The nesting is measured on the raw text first,
 * then the nlohmann parser runs and its exceptions become messages. Both public parse functions
 * share one template and differ in the JSON type alone.
 */
#include "engine/JsonParse.h"

namespace vx {
namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] "; players and content
// authors do not need that part.
std::string WithoutPrefix(const char* what) {
    std::string_view message(what);
    if (!message.empty() && message.front() == '[') {
        const size_t end = message.find("] ");
        if (end != std::string_view::npos) message.remove_prefix(end + 2);
    }
    return std::string(message);
}

template <class Json>
std::optional<Json> Parse(std::string_view text, std::string* error, int maxDepth) {
    // Checked before parsing, so a too deeply nested document is never built.
    if (const std::optional<size_t> at = FindJsonTooDeep(text, maxDepth)) {
        if (error) {
            *error = "nested deeper than " + std::to_string(maxDepth) + " levels (at byte " +
                     std::to_string(*at) + ")";
        }
        return std::nullopt;
    }
    // The out_of_range handler must stay first: it derives from the general exception, whose
    // handler would otherwise catch it.
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::out_of_range& e) {
        // The only out-of-range error of the parser: a number that no double holds.
        std::string reason = WithoutPrefix(e.what());
        const std::string_view overflow = "number overflow parsing ";
        // With 1e400 the parser's "number overflow parsing '1e400'" becomes "number out of range:
        // '1e400'".
        if (reason.starts_with(overflow)) reason = reason.substr(overflow.size());
        if (error) *error = "number out of range: " + reason;
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = WithoutPrefix(e.what());
    }
    return std::nullopt;
}

}  // namespace

std::optional<size_t> FindJsonTooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so \" does not end the string and brackets
                // after it stay text.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                // Exactly maxDepth levels pass: with a limit of 2, "[[[" is refused at offset 2.
                if (++depth > maxDepth) return i;
                break;
            case ']':
            case '}':
                // A stray closing bracket must not take the depth below 0, or later text could
                // nest deeper than the limit. The parser reports the bracket itself.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return std::nullopt;
}

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error, int maxDepth) {
    return Parse<nlohmann::json>(text, error, maxDepth);
}

std::optional<nlohmann::ordered_json> ParseOrderedJson(std::string_view text, std::string* error,
                                                       int maxDepth) {
    return Parse<nlohmann::ordered_json>(text, error, maxDepth);
}

}  // namespace vx
