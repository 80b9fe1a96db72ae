#pragma once
// The gesture kit: the recognizers that are listening, run once per frame over that frame's
// touches.
//
// The app owns one kit per run, makes it the current one with `SetCurrent` and calls
// `Update(touchInput)` once per frame after the UI has claimed its touches; components reach it
// through `Current()`. A new run makes a new kit, so nothing carries over from a previous run,
// and a kit that is destroyed stops being current.
//
// The kit does not keep recognizers alive: the component that registers one holds its
// `shared_ptr` and unregisters it when it is destroyed; a recognizer whose last owner is gone
// drops out by itself, so a dead component's handler is never called. Recognizers run in the
// order they were registered, and their handlers are called synchronously from `Update`. A
// handler may register or unregister recognizers: one registered during `Update` starts with
// the next frame, one unregistered during `Update` is not run again.
// Main thread only.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/input/GestureRecognizer.h"

namespace vx {

class TouchInput;

class GestureKit {
public:
    GestureKit() = default;
    ~GestureKit();
    GestureKit(const GestureKit&) = delete;
    GestureKit& operator=(const GestureKit&) = delete;

    /// Starts running `recognizer` from the next `Update`. False (and nothing changes) for null
    /// or a recognizer that is already registered.
    bool Register(const std::shared_ptr<GestureRecognizer>& recognizer);
    /// Stops running `recognizer` and resets it without calling its handler, so that it may be
    /// registered again later from Possible. False if it was not registered.
    bool Unregister(const GestureRecognizer& recognizer);
    bool IsRegistered(const GestureRecognizer& recognizer) const;
    /// Recognizers registered and still alive.
    std::size_t Count() const;

    /// Runs every registered recognizer over this frame's touches.
    void Update(const TouchInput& input);

    /// The kit of the running app, or null before the app set one.
    static GestureKit* Current() { return s_current; }
    /// Makes `kit` (or none) the current kit. The kit must outlive its time as current, or be
    /// destroyed while current (which clears it).
    static void SetCurrent(GestureKit* kit) { s_current = kit; }

private:
    void DropExpired();

    std::vector<std::weak_ptr<GestureRecognizer>> m_recognizers;
    static inline GestureKit* s_current = nullptr;
};

}  // namespace vx
