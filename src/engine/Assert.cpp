/*
 * Keeps one process-wide handler in an atomic pointer, where null stands for DefaultAssertHandler.
 * Setting a handler and reporting a failure both translate null, so a null pointer is neither
 * returned nor called.
 */
#include "engine/Assert.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace vx {

namespace {

std::atomic<AssertHandler> s_handler{nullptr};

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    // The swap is one atomic step, so two threads setting handlers at once cannot lose one of
    // them.
    AssertHandler previous = s_handler.exchange(handler);
    return previous ? previous : &DefaultAssertHandler;
}

void DefaultAssertHandler(const AssertFailure& failure) {
    Debug::LogError("Assertion failed: " + std::string(failure.message) + " (" + failure.condition + ", " +
                    failure.file + ":" + std::to_string(failure.line) + ")");
#if !defined(NDEBUG) || defined(VX_SANITIZE_BUILD)
    std::abort();
#endif
}

void AssertFailed(const char* condition, std::string_view message, const char* file, int line) {
    AssertHandler handler = s_handler.load();
    (handler ? handler : &DefaultAssertHandler)(AssertFailure{condition, message, file, line});
}

}  // namespace vx
