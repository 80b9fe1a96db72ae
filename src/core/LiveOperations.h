#pragma once
// LiveOperations: runs a callback once after a delay of real time, independently of any scene.
//
// The host is a game object named "LiveOperations", created on first use and kept across scene
// loads, so a call started in one level still fires after the next level has loaded. Each pending
// call is a routine on the host; several run independently and each fires once. The wait is in
// real (unscaled) seconds, so pausing or slowing game time does not lengthen it, and even a delay
// of 0 waits for the next frame: the callback never runs inside RunWithDelay. Nothing cancels a
// pending call. The host is process state: a new run of the app creates its own.
//
// Main thread only; callbacks run in the frame's routine phase.

#include <functional>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace vx {

class LiveOperations : public Component {
public:
    /// The name of the host object.
    static constexpr const char* c_objectName = "LiveOperations";

    /// The host's component, created first when there is none or it has been destroyed.
    static LiveOperations& Instance();
    /// Creates the host object and its component, marks it to survive scene loads, publishes it.
    static LiveOperations& CreateLiveOperations();
    /// Calls `action` once after `delay` seconds of real time. A missing action or a delay that is
    /// negative (or not a number) is ignored.
    static void RunWithDelay(std::function<void()> action, float delay);

private:
    static Routine Delayed(std::function<void()> action, float delay);
};

}  // namespace vx
