/*
 * Feeds a TouchInput explicit frame starts and report times, then reads back the touch it keeps.
 * NextFrame ages each touch, and the reports between two frames change its phase and position. A
 * lifted or cancelled touch stays findable until the next NextFrame drops it. Refused reports
 * return false and must leave touches and clock as they were.
 */
#include "engine/input/TouchInput.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(TouchInputTest, TouchGoesThroughItsPhasesFrameByFrame) {
    TouchInput input;
    input.NextFrame(1.0);
    ASSERT_TRUE(input.BeginTouch(7, {10, 20}, 1.0));
    ASSERT_TRUE(input.MoveTouch(7, {15, 20}, 1.01));
    const Touch* touch = input.Find(7);
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(touch->phase, TouchPhase::Began) << "moving in its first frame keeps it new";
    EXPECT_TRUE(touch->isNew);
    EXPECT_EQ(touch->startPosition, glm::vec2(10, 20));
    EXPECT_EQ(touch->position, glm::vec2(15, 20));

    // The new frame copies (15, 20) into previousPosition and ends the Began phase. With no report
    // yet in this frame, the touch counts as Stationary.
    input.NextFrame(1.02);
    touch = input.Find(7);
    EXPECT_EQ(touch->phase, TouchPhase::Stationary);
    EXPECT_FALSE(touch->isNew);
    EXPECT_EQ(touch->previousPosition, glm::vec2(15, 20));

    input.MoveTouch(7, {30, 40}, 1.03);
    EXPECT_EQ(input.Find(7)->phase, TouchPhase::Moved);
    input.EndTouch(7, {35, 45}, 1.04);
    EXPECT_EQ(input.Find(7)->phase, TouchPhase::Ended);
    EXPECT_EQ(input.Find(7)->position, glm::vec2(35, 45));
    // The clock follows the latest accepted report, 1.04, and not the start of the frame, 1.02.
    EXPECT_DOUBLE_EQ(input.Time(), 1.04);

    input.NextFrame(1.05);
    EXPECT_EQ(input.Find(7), nullptr);
    EXPECT_TRUE(input.BeginTouch(7, {0, 0}, 1.05)) << "the id is free again";
}

TEST(TouchInputTest, NonsenseReportsChangeNothing) {
    // Being constexpr lets the captureless lambdas below read it.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string name;
        std::function<bool(TouchInput&)> report;
    };
    // Reports that carry a position use values far from (100, 200) and times past 1.5, so an
    // accepted one would show in the checks.
    const std::vector<Case> cases = {
        {"second down of a finger that is down",
         [](TouchInput& in) {
             return in.BeginTouch(1, {9, 9}, 2.0);
         }},
        {"move of an unknown finger",
         [](TouchInput& in) {
             return in.MoveTouch(2, {9, 9}, 2.0);
         }},
        {"lift of an unknown finger",
         [](TouchInput& in) {
             return in.EndTouch(2, {9, 9}, 2.0);
         }},
        {"cancel of an unknown finger", [](TouchInput& in) { return in.CancelTouch(2); }},
        {"claim of an unknown finger", [](TouchInput& in) { return in.Claim(2); }},
        {"position not a number",
         [](TouchInput& in) {
             return in.MoveTouch(1, {nan, 9}, 2.0);
         }},
        {"time not finite",
         [](TouchInput& in) {
             return in.MoveTouch(1, {9, 9}, std::numeric_limits<double>::infinity());
         }},
        {"new finger at no position",
         [](TouchInput& in) {
             return in.BeginTouch(3, {9, nan}, 2.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchInput input;
        input.NextFrame(1.0);
        input.BeginTouch(1, {100, 200}, 1.0);
        // A second frame takes finger 1 out of Began, so Stationary at time 1.5 is the state to be
        // preserved.
        input.NextFrame(1.5);

        EXPECT_FALSE(c.report(input));
        ASSERT_EQ(input.Touches().size(), 1u);
        EXPECT_EQ(input.Touches()[0].position, glm::vec2(100, 200));
        EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Stationary);
        EXPECT_DOUBLE_EQ(input.Time(), 1.5);
    }

    // No NextFrame runs here, so the lifted touch is still listed and Find(1) has something to
    // return.
    TouchInput lifted;
    lifted.BeginTouch(1, {0, 0}, 1.0);
    lifted.EndTouch(1, {5, 0}, 1.1);
    EXPECT_FALSE(lifted.MoveTouch(1, {50, 0}, 1.2)) << "no move after the lift";
    EXPECT_FALSE(lifted.CancelTouch(1)) << "a lift is not undone by a cancel";
    EXPECT_EQ(lifted.Find(1)->phase, TouchPhase::Ended);
}

TEST(TouchInputTest, CancelAllTakesEveryFingerAway) {
    TouchInput input;
    input.BeginTouch(1, {0, 0}, 1.0);
    input.BeginTouch(2, {50, 0}, 1.0);
    // Finger 2 is lifted before CancelAll, which must leave its Ended phase alone and cancel just
    // finger 1.
    input.EndTouch(2, {60, 0}, 1.0);
    input.CancelAll();
    EXPECT_EQ(input.Find(1)->phase, TouchPhase::Cancelled);
    EXPECT_EQ(input.Find(2)->phase, TouchPhase::Ended);
    input.NextFrame(1.1);
    EXPECT_TRUE(input.Touches().empty());
}

}  // namespace
}  // namespace vx
