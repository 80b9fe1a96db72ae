/*
 * Feeds simulated finger strokes to a swipe recogniser and checks which states it passes through
 * and what distance, direction and finger count it reports. FingerDriver passes touches through
 * TouchInput to the GestureKit at 60 frames per second, and the fixture's state handler copies the
 * recogniser's values into m_seen at each change. The copies are needed because the recogniser is
 * back at Possible once a stroke is over. Tests that loop over cases reuse one recogniser, so they
 * clear m_seen and set again the options that vary.
 */
#include "engine/input/SwipeGestureRecognizer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/input/FingerDriver.h"

namespace vx {
namespace {

using State = GestureState;

/// What the handler saw at one state change.
struct Seen {
    GestureState state;
    // Signed travel in pixels, x to the right and y upwards: a stroke by (0, -300) is expected to
    // be Down.
    glm::vec2 distance;
    SwipeDirection direction;
    int touchCount;
};

// GoogleTest builds a new fixture for each test, so options and records never pass from one TEST_F
// to the next, only between strokes inside one.
class SwipeGestureRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_swipe = std::make_shared<SwipeGestureRecognizer>();
        m_swipe->SetStateHandler([this](GestureRecognizer& gesture) {
            // The cast holds because the handler is set on m_swipe alone.
            auto& swipe = static_cast<SwipeGestureRecognizer&>(gesture);
            m_seen.push_back({swipe.State(),
                              {swipe.DistanceX(), swipe.DistanceY()},
                              swipe.EndDirection(),
                              swipe.TouchCount()});
        });
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // unregistered recogniser.
        ASSERT_TRUE(m_fingers.Kit().Register(m_swipe));
    }

    // Just the order of states, so a test can compare the whole sequence and catch extra changes
    // as well as missing ones.
    std::vector<GestureState> States() const {
        std::vector<GestureState> states;
        for (const Seen& seen : m_seen)
            states.push_back(seen.state);
        return states;
    }
    int Count(GestureState state) const {
        int count = 0;
        for (const Seen& seen : m_seen)
            count += seen.state == state ? 1 : 0;
        return count;
    }
    std::optional<Seen> FirstEnded() const {
        for (const Seen& seen : m_seen) {
            if (seen.state == State::Ended) return seen;
        }
        return std::nullopt;
    }

    // Its clock runs on from stroke to stroke, so later strokes in a test also happen later in
    // time.
    test::FingerDriver m_fingers;
    std::shared_ptr<SwipeGestureRecognizer> m_swipe;
    std::vector<Seen> m_seen;
};

TEST_F(SwipeGestureRecognizerTest, RightAndUpEndsOnceWithPositiveDistances) {
    // 0.15 s is 9 frames, so each step moves the finger by about (33.3, 44.4) and the full stroke
    // is 500 px long.
    m_fingers.Stroke({1}, {300, 600}, {300, 400}, 0.15);

    ASSERT_EQ(States(), (std::vector{State::Began, State::Ended}));
    const Seen& ended = m_seen[1];
    EXPECT_GT(ended.distance.x, 0.0f);
    EXPECT_GT(ended.distance.y, 0.0f);
    EXPECT_GE(glm::length(ended.distance), SwipeGestureRecognizer::c_defaultMinimumDistance);
    // The steps are equal, so the ratio 4/3 holds wherever along the stroke the swipe ended.
    EXPECT_NEAR(ended.distance.y / ended.distance.x, 400.0f / 300.0f, 1e-4);
    // The larger component decides: 400 up outweighs 300 to the right.
    EXPECT_EQ(ended.direction, SwipeDirection::Up);
    // The return to Possible is not recorded: m_seen holds just the two entries above.
    EXPECT_EQ(m_swipe->State(), State::Possible);
}

struct StrokeCase {
    std::string name;
    glm::vec2 delta;
    double seconds;
    double holdFirst = 0.0;  // seconds the finger rests before it moves
    float minimumDistance = SwipeGestureRecognizer::c_defaultMinimumDistance;
    // At 0 a diagonal is not refused. At 1 the cases below show (300, 300) refused, its sides
    // being equal, and (-300, 60) accepted as Left, one side being five times the other.
    float directionThreshold = 0.0f;
    SwipeDirection expected = SwipeDirection::None;  // None: the stroke must fail
};

TEST_F(SwipeGestureRecognizerTest, StrokesAreJudgedByLengthSpeedAndDirection) {
    // Rows that stop early keep the defaults and so expect failure. A hold comes before the
    // movement: 300 px in 0.1 s is then a flick of 6 frames, while 300 px in 1.5 s is 200 px/s and
    // too slow. The last row sets the minimum distance to 0 to show that a finger that never
    // travels still fails.
    const std::vector<StrokeCase> cases = {
        {"short quick flick", {80, 10}, 0.1, 0.0, 60, 0, SwipeDirection::Right},
        {"long stroke", {-900, 200}, 0.4, 0.0, 60, 0, SwipeDirection::Left},
        {"too short", {40, 0}, 0.05},
        {"too slow: 200 px/s", {400, 0}, 2.0},
        // The speed is measured from where the finger leaves its rest circle to where the stroke
        // reaches the minimum distance: these steady strokes measure about 277, 384 and 514 px/s,
        // on either side of the 300 px/s minimum and short of twice it.
        {"just too slow: 240 px/s", {240, 0}, 1.0},
        {"slow but a swipe: 320 px/s", {320, 0}, 1.0, 0.0, 60, 0, SwipeDirection::Right},
        {"unhurried: 450 px/s", {0, 450}, 1.0, 0.0, 60, 0, SwipeDirection::Up},
        {"held still, then flicked", {0, -300}, 0.1, 0.5, 60, 0, SwipeDirection::Down},
        {"held still, then dragged slowly", {0, -300}, 1.5, 0.5},
        {"diagonal when an axis is required", {300, 300}, 0.15, 0.0, 60, 1.0f},
        {"nearly level when an axis is required", {-300, 60}, 0.15, 0.0, 60, 1.0f, SwipeDirection::Left},
        {"a tap with no minimum distance", {0, 0}, 0.1, 0.0, 0.0f},
    };
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_seen.clear();
        m_swipe->SetMinimumDistance(c.minimumDistance);
        m_swipe->SetDirectionThreshold(c.directionThreshold);

        // Stroke is spelled out here so the hold can go between press and move; a hold of 0 adds
        // no frames.
        m_fingers.Press({1}, {540, 900});
        m_fingers.Hold(c.holdFirst);
        m_fingers.Move({1}, c.delta, c.seconds);
        m_fingers.Lift({1});

        // A refused stroke gives a single Failed and never reaches Began, so a handler sees no
        // start without an end.
        if (c.expected == SwipeDirection::None) {
            EXPECT_EQ(States(), std::vector{State::Failed});
        } else {
            ASSERT_EQ(States(), (std::vector{State::Began, State::Ended}));
            EXPECT_EQ(m_seen[1].direction, c.expected);
        }
        EXPECT_EQ(m_swipe->State(), State::Possible);
    }
}

TEST_F(SwipeGestureRecognizerTest, ShortAndLongStrokesEndInTheSameDirection) {
    m_fingers.Stroke({1}, {200, 400}, {-90, 120}, 0.1);
    // Both deltas point the same way: (-90, 120) is 150 px and (-540, 720) is 900 px, and each
    // normalises to (-0.6, 0.8).
    m_fingers.Stroke({1}, {900, 300}, {-540, 720}, 0.3);

    ASSERT_EQ(Count(State::Ended), 2);
    // Each stroke records Began then Ended, which puts the two ends at indices 1 and 3.
    glm::vec2 shortWay = glm::normalize(m_seen[1].distance);
    glm::vec2 longWay = glm::normalize(m_seen[3].distance);
    EXPECT_NEAR(shortWay.x, longWay.x, 1e-4);
    EXPECT_NEAR(shortWay.y, longWay.y, 1e-4);
    EXPECT_LT(shortWay.x, 0.0f);
}

// Recognition is expected exactly when minimum <= fingers <= maximum, both limits included.
struct FingerCase {
    int fingers;
    int minimum;
    int maximum;
    bool recognised;
};

TEST_F(SwipeGestureRecognizerTest, FingerCountMustLieWithinTheLimits) {
    const std::vector<FingerCase> cases = {
        {2, 1, 1, false}, {2, 2, 2, true}, {1, 2, 2, false}, {2, 1, 2, true}, {3, 1, 2, false},
    };
    for (const FingerCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fingers << " fingers, limits " << c.minimum << ".." << c.maximum);
        m_seen.clear();
        // The new minimum can briefly exceed the old maximum, as when going from 1..1 to 2..2; the
        // pair must still end up as given.
        m_swipe->SetMinimumTouchCount(c.minimum);
        m_swipe->SetMaximumTouchCount(c.maximum);
        // Three fingers get ids 10, 11 and 12 and go down at x 200, 300 and 400, then move as one.
        std::vector<TouchId> ids;
        for (int i = 0; i < c.fingers; ++i)
            ids.push_back(10 + i);

        m_fingers.Stroke(ids, {200, 800}, {400, 0}, 0.15);

        if (c.recognised) {
            ASSERT_EQ(States(), (std::vector{State::Began, State::Ended}));
            EXPECT_EQ(m_seen[1].touchCount, c.fingers);
            EXPECT_GT(m_seen[1].distance.x, 0.0f);
        } else {
            EXPECT_EQ(States(), std::vector{State::Failed});
        }
        EXPECT_EQ(m_swipe->State(), State::Possible);
    }
}

TEST_F(SwipeGestureRecognizerTest, EndOnReleaseEndsOnlyWhenTheFingerLifts) {
    // In this mode covering the distance only begins the swipe; the lift ends it.
    m_swipe->SetEndMode(SwipeEndMode::EndOnRelease);
    m_fingers.Press({1}, {300, 300});
    m_fingers.Move({1}, {300, -100}, 0.2);

    EXPECT_EQ(Count(State::Began), 1);
    // A lower bound, since the number of Executing reports depends on how many frames follow
    // Began.
    EXPECT_GE(Count(State::Executing), 1);
    EXPECT_EQ(Count(State::Ended), 0);
    EXPECT_EQ(m_swipe->State(), State::Executing);

    m_fingers.Lift({1});
    ASSERT_EQ(Count(State::Ended), 1);
    EXPECT_EQ(m_seen.back().state, State::Ended);
    // The final distance covers the whole way from the press point, not just the part after Began.
    // The tolerance allows for rounding over 12 added steps.
    EXPECT_NEAR(m_seen.back().distance.x, 300.0f, 1e-3);
    EXPECT_NEAR(m_seen.back().distance.y, -100.0f, 1e-3);
    EXPECT_EQ(m_seen.back().direction, SwipeDirection::Right);
    EXPECT_EQ(m_swipe->State(), State::Possible);
}

TEST_F(SwipeGestureRecognizerTest, EndContinuouslyEndsAgainForEachFurtherStretch) {
    m_swipe->SetEndMode(SwipeEndMode::EndContinuously);
    // 900 px in 0.3 s is 18 steps of 50 px, far enough for several ends within one touch.
    m_fingers.Stroke({1}, {100, 900}, {900, 0}, 0.3);

    EXPECT_EQ(Count(State::Began), 1);
    EXPECT_EQ(m_seen.front().state, State::Began);
    EXPECT_GT(Count(State::Ended), 1);
    // Starts at 2 because entry 0 is Began and entry 1 has no earlier end to compare with.
    // Distances must keep growing, so they are not reset at each end.
    for (std::size_t i = 2; i < m_seen.size(); ++i) {
        EXPECT_GT(m_seen[i].distance.x, m_seen[i - 1].distance.x) << "each end reports the whole stroke";
    }

    m_seen.clear();
    // 80 px is enough for one end but not for a second.
    m_fingers.Stroke({1}, {100, 900}, {80, 0}, 0.1);
    EXPECT_EQ(States(), (std::vector{State::Began, State::Ended}));
}

TEST_F(SwipeGestureRecognizerTest, TouchClaimedByTheUiNeverBecomesASwipe) {
    // The claim is made in the same frame as the touch, before the kit updates. Press could not be
    // used, since its frame would already have shown the kit an unclaimed touch. The time 10.0 is
    // the driver's starting clock.
    m_fingers.Frame([&] {
        m_fingers.Input().BeginTouch(1, {540, 200}, 10.0);
        m_fingers.Input().Claim(1);
    });
    m_fingers.Move({1}, {500, 500}, 0.15);
    EXPECT_EQ(m_swipe->TouchCount(), 0);
    m_fingers.Lift({1});
    EXPECT_TRUE(m_seen.empty());

    // A fresh touch is still recognised, so the claim affected only finger 1.
    m_fingers.Stroke({2}, {540, 200}, {500, 500}, 0.15);
    EXPECT_EQ(Count(State::Ended), 1);
}

TEST_F(SwipeGestureRecognizerTest, TouchTakenAwayMidSwipeCancelsIt) {
    struct TakeAway {
        std::string name;
        // Pointer to a TouchInput member, so one loop body can run both ways of losing a touch.
        bool (TouchInput::*take)(TouchId);
    };
    for (const TakeAway& c : {TakeAway{"cancelled by the platform", &TouchInput::CancelTouch},
                              TakeAway{"claimed by the UI late", &TouchInput::Claim}}) {
        SCOPED_TRACE(c.name);
        m_seen.clear();
        // The swipe has to be still open when the touch goes; in this mode 300 px of travel does
        // not end it.
        m_swipe->SetEndMode(SwipeEndMode::EndOnRelease);
        m_fingers.Press({1}, {300, 300});
        m_fingers.Move({1}, {300, 0}, 0.1);
        // Called between NextFrame and the kit's update, so the cancellation must show within this
        // one frame.
        m_fingers.Frame([&] { (m_fingers.Input().*c.take)(1); });

        EXPECT_EQ(m_seen.back().state, State::Cancelled);
        EXPECT_EQ(Count(State::Ended), 0);
        EXPECT_EQ(m_swipe->State(), State::Possible);
        m_fingers.Frame();
    }
}

TEST_F(SwipeGestureRecognizerTest, EachSwipeAfterALiftStartsAfresh) {
    m_fingers.Stroke({1}, {500, 500}, {20, 0}, 0.1);
    m_fingers.Stroke({1}, {500, 500}, {400, 0}, 0.15);
    m_fingers.Stroke({1}, {500, 500}, {-100, 0}, 0.1);

    // 20 px is too short and adds one Failed, which shifts the later ends to indices 2 and 4.
    ASSERT_EQ(States(), (std::vector{State::Failed, State::Began, State::Ended, State::Began, State::Ended}));
    EXPECT_GT(m_seen[2].distance.x, 0.0f);
    EXPECT_LT(m_seen[4].distance.x, 0.0f);
    // The last stroke moves 100 px, with half a pixel allowed for rounding. Measured from the
    // previous lift at x = 900, its end at x = 400 would read -500 instead.
    EXPECT_GT(m_seen[4].distance.x, -100.5f) << "the second swipe carries nothing of the first";
}

}  // namespace
}  // namespace vx
