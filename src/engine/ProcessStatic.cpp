#include "engine/ProcessStatic.h"

#include <vector>

namespace vx {

namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

void ProcessStatics::Register(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void ProcessStatics::ResetAll() {
    for (auto& r : Resets()) r();
}

}  // namespace vx
