#pragma once
// Puts the real outside services of one run in place (store, clocks, remote configuration,
// adverts, analytics, ...) and the engine modules that serve them, and removes them at the end.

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
    App& m_app;
    LaunchOptions m_options;
};

}  // namespace vx
