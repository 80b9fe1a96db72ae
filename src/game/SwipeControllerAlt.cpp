/*
 * Turns finished swipes into pushes on the player's figure. Start creates the recognizer and
 * registers it with the gesture kit, Update keeps its settings equal to the fields, and OnDestroy
 * takes it out of the kit again.
 */
#include "game/SwipeControllerAlt.h"

#include <string>

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/input/GestureKit.h"
#include "game/PlayerController.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<SwipeControllerAlt>("SwipeControllerAlt")
                              .Field("SwipeTouchCount", &SwipeControllerAlt::SwipeTouchCount)
                              .Field("SwipeMode", &SwipeControllerAlt::SwipeMode)
                              .Done();
}  // namespace

void SwipeControllerAlt::Start() {
    swipe = std::make_shared<SwipeGestureRecognizer>();
    // The handler captures this component, so the recognizer must not report to it after
    // destruction; OnDestroy unregisters it for that reason.
    swipe->SetStateHandler([this](GestureRecognizer& gesture) { Swipe_Updated(gesture); });
    swipe->SetDirectionThreshold(0);
    ApplySettings();
    if (GestureKit* kit = GestureKit::Current()) {
        kit->Register(swipe);
    } else {
        Debug::LogWarning("SwipeControllerAlt: no gesture kit is running; swipes cannot reach the figure");
    }
}

void SwipeControllerAlt::Update() {
    if (swipe) ApplySettings();
}

void SwipeControllerAlt::OnDestroy() {
    if (swipe)
        if (GestureKit* kit = GestureKit::Current()) kit->Unregister(*swipe);
}

// Equal minimum and maximum mean that exactly SwipeTouchCount fingers make a swipe. The recognizer
// must exist before this is called.
void SwipeControllerAlt::ApplySettings() {
    swipe->SetMinimumTouchCount(SwipeTouchCount);
    swipe->SetMaximumTouchCount(SwipeTouchCount);
    swipe->SetEndMode(SwipeMode);
}

void SwipeControllerAlt::Swipe_Updated(GestureRecognizer& gesture) {
    Debug::Log("Swipe state: " + std::string(ToString(gesture.State())));
    if (gesture.State() != GestureState::Ended) return;
    // The cast holds because Start installs this handler on a swipe recognizer.
    auto& swipeGesture = static_cast<SwipeGestureRecognizer&>(gesture);
    Debug::Log("Swipe dir: " + std::string(ToString(swipeGesture.EndDirection())));
    if (PlayerController* player = PlayerController::Instance.Get())
        player->Push(Vec3(swipeGesture.DistanceX() / -300.0f, swipeGesture.DistanceY() / 300.0f, 0.0f));
}

}  // namespace vx
