/*
 * Turns logged errors into test failures. A gtest listener clears both lists when a test starts,
 * OnLine sorts each error line into expected or unexpected while it runs, and the end of the test
 * reports what is left over.
 */
#include "support/ErrorLogListener.h"

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "engine/Log.h"

namespace vx::test_support {

namespace {

struct Expected {
    std::string part;
    bool seen = false;
};

std::mutex s_mutex;
std::vector<std::string> s_unexpected;
std::vector<Expected> s_expected;

void OnLine(const std::string& text, int level) {
    if (level < spdlog::level::err) return;
    std::lock_guard lock(s_mutex);
    bool expected = false;
    // No early exit: one line can satisfy several declarations, and each of them must be marked as
    // seen.
    for (Expected& e : s_expected) {
        if (text.find(e.part) != std::string::npos) {
            e.seen = true;
            expected = true;
        }
    }
    if (!expected) s_unexpected.push_back(text);
}

class ErrorLogListener final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        std::lock_guard lock(s_mutex);
        s_unexpected.clear();
        s_expected.clear();
        // Zero means not yet registered, so OnLine is added at the first test and stays for the
        // later ones.
        if (m_listener == 0) m_listener = LogCapture::AddListener(&OnLine);
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::vector<std::string> unexpected;
        std::vector<Expected> expected;
        {
            // Takes the lists out under the lock and reports after releasing it, so adding
            // failures never holds up OnLine.
            std::lock_guard lock(s_mutex);
            unexpected.swap(s_unexpected);
            expected.swap(s_expected);
        }
        for (const std::string& line : unexpected)
            ADD_FAILURE() << "The test logged an error it did not expect: \"" << line
                          << "\" (declare it with test_support::ExpectErrorLog if the test provokes it)";
        for (const Expected& e : expected)
            if (!e.seen) ADD_FAILURE() << "An expected error was not logged: \"" << e.part << "\"";
    }

    int m_listener = 0;
};

// Runs during static initialisation, before main; gtest takes ownership of the listener.
const bool s_installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ErrorLogListener);
    return true;
}();

}  // namespace

void ExpectErrorLog(std::string part) {
    std::lock_guard lock(s_mutex);
    for (const Expected& e : s_expected)
        if (e.part == part) return;
    s_expected.push_back(Expected{std::move(part), false});
}

}  // namespace vx::test_support
