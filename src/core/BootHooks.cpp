/*
 * Runs a start-up hook if it is filled, and otherwise logs a warning naming the service.
 */
#include "core/BootHooks.h"

#include <string>

#include "engine/Log.h"

namespace vx {

void BootHooks::Run(const std::function<void()>& hook, std::string_view service) {
    if (hook) {
        hook();
        return;
    }
    Debug::LogWarning(std::string(service) + " is not available in this build; starting without it");
}

}  // namespace vx
