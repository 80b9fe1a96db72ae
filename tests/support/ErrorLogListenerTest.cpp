/*
 * Checks the error listener from outside, because a test that is meant to fail cannot pass in the
 * same run. Each probe is a disabled test that RunProbe starts in a child copy of this binary, and
 * the real test judges its exit code and output.
 */
#include "support/ErrorLogListener.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Log.h"

namespace vx {
namespace {

using testing::HasSubstr;
using testing::Not;

// The probes run only when a test below starts this binary again with one of them selected.
TEST(ErrorLogListenerProbe, DISABLED_LogsAnErrorItDidNotDeclare) {
    Debug::LogError("the probe broke something");
}
TEST(ErrorLogListenerProbe, DISABLED_DeclaresAnErrorThatNeverComes) {
    test_support::ExpectErrorLog("an error that never comes");
}
TEST(ErrorLogListenerProbe, DISABLED_DeclaresTheErrorItLogs) {
    test_support::ExpectErrorLog("cannot read the probe file");
    // Two lines match the one declaration, which shows that it is not used up by the first.
    Debug::LogError("cannot read the probe file 'x.json'");
    Debug::LogError("cannot read the probe file 'y.json'");
    Debug::LogWarning("warnings are not errors");
}

struct ProbeRun {
    int exitCode;
    std::string output;
};

ProbeRun RunProbe(const std::string& name) {
    // Uses this process's own id because popen goes through a shell, where /proc/self would no
    // longer mean the test binary. The redirect is needed since popen captures standard output
    // alone.
    const std::string command = "/proc/" + std::to_string(getpid()) +
                                "/exe --gtest_also_run_disabled_tests --gtest_filter=ErrorLogListenerProbe." +
                                name + " 2>&1";
    ProbeRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ErrorLogListenerTest, ATestFailsOnAnErrorItDidNotExpectAndOnAnExpectedOneThatNeverCame) {
    ProbeRun unexpected = RunProbe("DISABLED_LogsAnErrorItDidNotDeclare");
    EXPECT_NE(unexpected.exitCode, 0) << unexpected.output;
    // A probe that could not start also gives a non-zero code, so the message itself is checked
    // too.
    EXPECT_THAT(unexpected.output,
                HasSubstr("The test logged an error it did not expect: \"the probe broke something\""));

    ProbeRun missing = RunProbe("DISABLED_DeclaresAnErrorThatNeverComes");
    EXPECT_NE(missing.exitCode, 0) << missing.output;
    EXPECT_THAT(missing.output, HasSubstr("An expected error was not logged: \"an error that never comes\""));

    ProbeRun declared = RunProbe("DISABLED_DeclaresTheErrorItLogs");
    EXPECT_EQ(declared.exitCode, 0) << declared.output;
    // A filter that matches no test could also exit with 0; this line proves that the probe ran.
    EXPECT_THAT(declared.output, HasSubstr("[  PASSED  ] 1 test"));
    EXPECT_THAT(declared.output, Not(HasSubstr("did not expect")));
}

}  // namespace
}  // namespace vx
