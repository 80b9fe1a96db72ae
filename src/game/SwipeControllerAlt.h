#pragma once
// A second way of reading swipes for the player's figure, kept beside the controller's own: its
// own recognizer (direction threshold 0, touch counts and end mode from its fields, re-applied
// every frame) whose ended swipes push the figure by (dx / -300, dy / 300, 0) without
// normalising, so that a longer swipe pushes harder. Every state change is written to the debug
// log ("Swipe state: Ended"), and each ended swipe's direction too ("Swipe dir: Right"). The
// shipped levels do not use it; a level that does should not also leave the controller's own
// swipe listening, or every swipe pushes twice.
//
// Scene fields: "SwipeTouchCount" (1), "SwipeMode" (0). Main thread only.

#include <memory>

#include "engine/Component.h"
#include "engine/input/SwipeGestureRecognizer.h"

namespace vx {

class SwipeControllerAlt final : public Component {
public:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// The state-change handler of the recognizer.
    void Swipe_Updated(GestureRecognizer& gesture);

    int SwipeTouchCount = 1;
    SwipeEndMode SwipeMode = SwipeEndMode::EndImmediately;
    std::shared_ptr<SwipeGestureRecognizer> swipe;

private:
    void ApplySettings();
};

}  // namespace vx
