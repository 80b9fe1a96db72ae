/*
 * Drives coroutines by polling: a wait's `await_suspend` stores in the promise what it waits for,
 * and `Tick` resumes the coroutine once that has come. An awaited routine hangs on its parent's
 * promise as `child`, so a tick goes down to the innermost one first, and destroying the outer
 * frame destroys those below it.
 */
#include "engine/Routine.h"

#include <exception>

#include "engine/Log.h"
#include "engine/Time.h"

namespace vx {

// The exception stops here: the routine counts as ended, and a parent awaiting it goes on as after
// a normal return.
void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Debug::LogError(std::string("routine failed: ") + e.what());
    } catch (...) {
        Debug::LogError("routine failed");
    }
}

Routine::promise_type::~promise_type() {
    if (child) child.destroy();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = other.m_handle;
        other.m_handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

// Takes the handle out of the awaited `Routine`, whose destructor would otherwise destroy the
// frame that the parent now owns.
void Routine::await_suspend(Handle parent) noexcept {
    parent.promise().child = Release();
}

namespace {

bool WaitOver(const Routine::promise_type& p) {
    switch (p.waitKind) {
        case Routine::WaitKind::None:
            return true;
        case Routine::WaitKind::GameTime:
            return Time::Reached(p.waitUntil, Time::time());
        case Routine::WaitKind::RealTime:
            return Time::Reached(p.waitUntil, Time::realtimeSinceStartup());
        case Routine::WaitKind::NextFrame:
            // A wait begun in frame 10 is over from frame 11 on.
            return Time::frameCount() > p.waitFrame;
        case Routine::WaitKind::Condition:
            return !p.condition || p.condition();
    }
    return true;
}

// Advances one coroutine (and the routine it awaits); true once it has ended.
bool TickHandle(Routine::Handle h) {
    for (;;) {
        if (h.done()) return true;
        auto& p = h.promise();
        if (p.child) {
            if (!TickHandle(p.child)) return false;
            p.child.destroy();
            p.child = {};
        } else if (!WaitOver(p)) {
            return false;
        }
        // Cleared before `resume`, since the coroutine stores its next wait in these same fields
        // while it runs.
        p.waitKind = Routine::WaitKind::None;
        p.condition = nullptr;
        h.resume();
        // A routine awaited just now starts at once; anything else waits for its next check.
        if (h.done() || !p.child) return h.done();
    }
}

}  // namespace

bool Routine::Tick() {
    return !m_handle || TickHandle(m_handle);
}

// `await_ready` is false, so even a wait of 0 seconds suspends until a later check.
void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().waitKind = Routine::WaitKind::GameTime;
    h.promise().waitUntil = Time::time() + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().waitKind = Routine::WaitKind::RealTime;
    h.promise().waitUntil = Time::realtimeSinceStartup() + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().waitKind = Routine::WaitKind::NextFrame;
    h.promise().waitFrame = Time::frameCount();
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    h.promise().waitKind = Routine::WaitKind::Condition;
    h.promise().condition = condition;
}

}  // namespace vx
