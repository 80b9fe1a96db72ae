#pragma once
// Puts the real outside services of one run in place (settings, store, clocks, HTTP, remote
// configuration, adverts, analytics, ...) and the engine modules that serve them, before the first
// scene loads; removes them at the end of the run, newest first.
//
// Headless runs are reproducible: the device clock is a manual one that starts at --clock (or the
// machine's local time) and moves by each frame's real time, and the script's "clock" line moves
// it further.

#include <memory>

#include "app/LaunchOptions.h"

namespace vx {

class App;

class GameWiring {
public:
    GameWiring(App& app, const LaunchOptions& options);
    ~GameWiring();
    GameWiring(const GameWiring&) = delete;
    GameWiring& operator=(const GameWiring&) = delete;

    /// False (with the reason logged) if a service the game cannot run without fails to start.
    bool Wire();

private:
    bool WireSettings();
    bool WireStore();
    bool WireClocks();
    void WireNetwork();
    void WireVideo();
    void WireModules();

    App& m_app;
    LaunchOptions m_options;
};

}  // namespace vx
