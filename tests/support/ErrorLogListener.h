#pragma once
// Every test fails that logs an error it did not expect.
//
// An error line is one logged at error level or above through the game's logger
// (Debug::LogError, spdlog::error), including a failed assertion's "Assertion failed: ..." line.
// A test that provokes errors on purpose (bad content, a failed download, a broken save file)
// declares each one it expects, anywhere in the test body, by a part of its text:
//
//     test_support::ExpectErrorLog("has no field 'speed'");
//
// The declaration holds until the end of the test; matching lines are then allowed any number
// of times. A declared error that never came is reported too, so the declarations stay true.
// Errors logged while a test swaps the logger for its own capture (SpdlogCapture) go to that
// capture and are the test's own business.

#include <string>

namespace vx::test_support {

/// Lets error lines containing `part` be logged in the current test; the test fails if none is.
void ExpectErrorLog(std::string part);

}  // namespace vx::test_support
