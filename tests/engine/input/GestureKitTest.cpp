/*
 * Checks how a GestureKit keeps its recognizers: who may register, when one drops out, and what
 * happens if the list changes while handlers run. A simulated finger driver feeds touches and
 * updates the kit once per frame, and the handlers record the states they see. The kit does not
 * keep a recognizer alive, so each test holds its own shared pointer for as long as the gesture
 * should work.
 */
#include "engine/input/GestureKit.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/FingerDriver.h"
#include "engine/input/SwipeGestureRecognizer.h"

namespace vx {
namespace {

class GestureKitTest : public ::testing::Test {
protected:
    // The handler captures the fixture, and the caller still has to register the result. Tests
    // keep it in a local variable, so it is gone before m_states is.
    std::shared_ptr<SwipeGestureRecognizer> RecordingSwipe() {
        auto swipe = std::make_shared<SwipeGestureRecognizer>();
        swipe->SetStateHandler([this](GestureRecognizer& gesture) { m_states.push_back(gesture.State()); });
        return swipe;
    }

    test::FingerDriver m_fingers;
    std::vector<GestureState> m_states;
};

TEST_F(GestureKitTest, RegistrationRefusesNullAndDuplicates) {
    auto swipe = RecordingSwipe();
    GestureKit& kit = m_fingers.Kit();
    EXPECT_FALSE(kit.Register(nullptr));
    EXPECT_TRUE(kit.Register(swipe));
    EXPECT_FALSE(kit.Register(swipe));
    EXPECT_EQ(kit.Count(), 1u);

    m_fingers.Stroke({1}, {100, 100}, {300, 0}, 0.1);
    EXPECT_EQ(m_states, (std::vector{GestureState::Began, GestureState::Ended})) << "run once per frame";

    EXPECT_TRUE(kit.Unregister(*swipe));
    EXPECT_FALSE(kit.Unregister(*swipe));
    // The same stroke again adds nothing: the count stays at the two states from before.
    m_fingers.Stroke({1}, {100, 100}, {300, 0}, 0.1);
    EXPECT_EQ(m_states.size(), 2u);
}

TEST_F(GestureKitTest, RecognizerWhoseOwnerIsGoneDropsOut) {
    auto swipe = RecordingSwipe();
    m_fingers.Kit().Register(swipe);
    // This drops the last owner. The count falls to 0 at once, without waiting for a frame.
    swipe.reset();

    EXPECT_EQ(m_fingers.Kit().Count(), 0u);
    m_fingers.Stroke({1}, {100, 100}, {300, 0}, 0.1);
    EXPECT_TRUE(m_states.empty());
}

TEST_F(GestureKitTest, UnregisteringFromTheHandlerStopsTheGestureAtOnce) {
    auto swipe = RecordingSwipe();
    swipe->SetStateHandler([&](GestureRecognizer& gesture) {
        m_states.push_back(gesture.State());
        // Runs inside the kit's update, during Began. The gesture goes back to Possible without
        // reporting Ended or Cancelled.
        m_fingers.Kit().Unregister(gesture);
    });
    m_fingers.Kit().Register(swipe);

    m_fingers.Stroke({1}, {100, 100}, {300, 0}, 0.1);
    EXPECT_EQ(m_states, std::vector{GestureState::Began});
    EXPECT_EQ(swipe->State(), GestureState::Possible);
}

TEST_F(GestureKitTest, HandlerMayDestroyAnotherRecognizerMidPass) {
    auto first = RecordingSwipe();
    auto second = RecordingSwipe();
    // The first recognizer is registered first, so its handler destroys the second before that one
    // has had its turn in the same pass. This handler records nothing, so a state in m_states
    // would have come from the second.
    first->SetStateHandler([&](GestureRecognizer&) { second.reset(); });
    m_fingers.Kit().Register(first);
    m_fingers.Kit().Register(second);

    m_fingers.Stroke({1}, {100, 100}, {300, 0}, 0.1);
    EXPECT_TRUE(m_states.empty());
    EXPECT_EQ(m_fingers.Kit().Count(), 1u);
}

TEST_F(GestureKitTest, FingerAlreadyDownWhenRegisteredIsIgnored) {
    m_fingers.Press({1}, {100, 100});
    auto swipe = RecordingSwipe();
    m_fingers.Kit().Register(swipe);
    m_fingers.Move({1}, {400, 0}, 0.1);
    m_fingers.Lift({1});
    EXPECT_TRUE(m_states.empty());

    // A finger that goes down after registration is followed as usual, so the earlier one leaves
    // nothing blocked.
    m_fingers.Stroke({2}, {100, 100}, {400, 0}, 0.1);
    EXPECT_EQ(m_states.back(), GestureState::Ended);
}

TEST_F(GestureKitTest, DestroyedKitIsNoLongerCurrent) {
    EXPECT_EQ(GestureKit::Current(), nullptr);
    {
        // The inner scope ends the kit's life while it is current; its destructor has to clear the
        // pointer or Current() would dangle.
        GestureKit run;
        GestureKit::SetCurrent(&run);
        EXPECT_EQ(GestureKit::Current(), &run);
    }
    EXPECT_EQ(GestureKit::Current(), nullptr);
}

}  // namespace
}  // namespace vx
