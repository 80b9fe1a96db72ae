#pragma once
// Timed routines: C++20 coroutines that a component runs and that wait for game time, real time,
// the next frame, a condition, or another routine.
//
//     Routine Blink() {
//         co_await WaitSeconds(0.5f);       // game seconds (scaled time)
//         co_await WaitRealSeconds(1.0f);   // real seconds (unaffected by the time scale)
//         co_await NextFrame();
//         co_await WaitUntil([this] { return m_ready; });
//         co_await OtherRoutine();          // runs it to its end first
//     }
//     StartRoutine(Blink());
//
// A routine runs at once up to its first wait; later parts run in the frame's routine phase,
// after every Update. A routine is destroyed (its locals too) when its component is destroyed or
// its object deactivated, or when stopped; nothing after its current wait runs then.

#include <coroutine>
#include <functional>
#include <memory>

namespace vx {

class Routine {
public:
    enum class WaitKind { None, GameTime, RealTime, NextFrame, Condition };

    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double waitUntil = 0;     // seconds of game or real time
        long long waitFrame = 0;  // the frame that the wait began in
        std::function<bool()> condition;
        std::coroutine_handle<promise_type> child;  // a routine awaited by this one, owned here

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        ~promise_type();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& other) noexcept : m_handle(other.m_handle) { other.m_handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Done() const { return !m_handle || m_handle.done(); }
    /// Resumes the routine if what it waits for has come; returns true once it has ended.
    bool Tick();

    /// Lets `co_await SomeRoutine()` run another routine to its end.
    bool await_ready() const noexcept { return Done(); }
    void await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

    Handle Release() {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }

private:
    Handle m_handle;
};

/// Waits `seconds` of game time (scaled by the time scale).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits `seconds` of real time.
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits for the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits until `condition` is true, checked once a frame.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace vx
