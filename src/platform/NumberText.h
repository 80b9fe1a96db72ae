#pragma once
// Numbers as short decimal text, for traces and analytics payloads.
//
// The desktop build uses std::to_chars; the browser build's C++ library (Emscripten 3.1.6) has no
// floating-point to_chars, so it uses fmt, which gives the same shortest round-trip digits (the
// choice between plain and exponent notation may differ for very small or large numbers).

#include <string>

#if defined(__EMSCRIPTEN__)
#include <fmt/format.h>
#else
#include <charconv>
#endif

namespace vx {

/// The shortest decimal that reads back as exactly `value`.
template <class Float>
std::string ShortestDecimal(Float value) {
#if defined(__EMSCRIPTEN__)
    return fmt::format("{}", value);
#else
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
#endif
}

/// A whole number held in a double (|value| < 1e15), without a fraction or an exponent.
inline std::string WholeDecimal(double value) {
#if defined(__EMSCRIPTEN__)
    return fmt::format("{:.0f}", value);
#else
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 0);
    return std::string(text, end);
#endif
}

}  // namespace vx
