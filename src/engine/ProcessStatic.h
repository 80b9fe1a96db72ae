#pragma once
// Process-wide state that must start from its process-start value in every run of the app.
//
// The game keeps a few values across scene loads (restart count, sound table, developer-menu
// switch, start-up flags...). Declared as `ProcessStatic<T>`, each is put back to its initial
// value when a new app run starts, so a test can start a fresh "process" in the same binary and
// a second run over the same data folder behaves as a relaunch.

#include <functional>
#include <utility>

namespace vx {

class ProcessStatics {
public:
    /// Registers a reset function; called once per ProcessStatic at static initialisation.
    /// Returns the id that Unregister takes.
    static int Register(std::function<void()> reset);
    /// Forgets a reset function (a ProcessStatic that goes away before the process ends).
    static void Unregister(int id);
    /// Puts every ProcessStatic back to its initial value (the app does this at start).
    static void ResetAll();
};

template <class T>
class ProcessStatic {
public:
    template <class... Args>
    explicit ProcessStatic(Args&&... args) : m_initial(std::forward<Args>(args)...), m_value(m_initial) {
        m_registration = ProcessStatics::Register([this] { m_value = m_initial; });
    }
    ~ProcessStatic() { ProcessStatics::Unregister(m_registration); }
    ProcessStatic(const ProcessStatic&) = delete;
    ProcessStatic& operator=(const ProcessStatic&) = delete;

    T& operator*() { return m_value; }
    const T& operator*() const { return m_value; }
    T* operator->() { return &m_value; }
    const T* operator->() const { return &m_value; }
    ProcessStatic& operator=(const T& v) {
        m_value = v;
        return *this;
    }
    T& Get() { return m_value; }

private:
    T m_initial;
    T m_value;
    int m_registration = 0;
};

}  // namespace vx
