#include "app/GameWiring.h"

#include "engine/Engine.h"
#include "platform/Services.h"

namespace vx {

GameWiring::GameWiring(App& app, const LaunchOptions& options) : m_app(app), m_options(options) {}

GameWiring::~GameWiring() { Services::Clear(); }

bool GameWiring::Wire() {
    Services::Clear();
    (void)m_app;
    return true;
}

}  // namespace vx
