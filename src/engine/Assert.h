#pragma once
// Assertions: the engine's answer to a programmer's mistake (a null handle dereferenced, a
// lifecycle call out of order, a component added while contacts are being dispatched). Bad
// content, broken files and failed downloads are not mistakes: they are logged and answered with
// their documented fallback instead.
//
// `VX_ASSERT(condition, message)` calls the assert handler when the condition is false. The
// default handler logs "Assertion failed: ..." as an error and then stops the program in debug
// and sanitizer builds (std::abort, so a debugger or the sanitizer shows where); in release
// builds it only logs and play goes on. A test that checks an assertion puts its own handler in
// place with `ScopedAssertHandler`.

#include <string_view>

namespace vx {

struct AssertFailure {
    const char* condition;
    std::string_view message;
    const char* file;
    int line;
};

using AssertHandler = void (*)(const AssertFailure& failure);

/// Replaces the handler (null: the default one); returns the one in place before.
AssertHandler SetAssertHandler(AssertHandler handler);
/// The handler the build starts with (logs, then stops debug and sanitizer builds).
void DefaultAssertHandler(const AssertFailure& failure);
/// Called by VX_ASSERT.
void AssertFailed(const char* condition, std::string_view message, const char* file, int line);

/// Puts a handler in place for its lifetime.
class ScopedAssertHandler {
public:
    explicit ScopedAssertHandler(AssertHandler handler) : m_previous(SetAssertHandler(handler)) {}
    ~ScopedAssertHandler() { SetAssertHandler(m_previous); }
    ScopedAssertHandler(const ScopedAssertHandler&) = delete;
    ScopedAssertHandler& operator=(const ScopedAssertHandler&) = delete;

private:
    AssertHandler m_previous;
};

}  // namespace vx

#define VX_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : ::vx::AssertFailed(#condition, (message), __FILE__, __LINE__))
