/*
 * Keeps a table of reset functions by id and runs them all on request.
 */
#include "engine/ProcessStatic.h"

#include <map>

namespace vx {

namespace {
struct Resets {
    std::map<int, std::function<void()>> byId;  // ids rise, so resets run in registration order
    int nextId = 1;
};
Resets& Table() {
    // Built on first use, so registration works whichever source file's statics are initialised
    // first.
    static Resets resets;
    return resets;
}
}  // namespace

int ProcessStatics::Register(std::function<void()> reset) {
    Resets& t = Table();
    int id = t.nextId++;
    t.byId.emplace(id, std::move(reset));
    return id;
}

void ProcessStatics::Unregister(int id) {
    Table().byId.erase(id);
}

void ProcessStatics::ResetAll() {
    for (auto& [id, reset] : Table().byId)
        reset();
}

}  // namespace vx
