/*
 * Shares one depth count and one queue of changes among the open actions. The action that finds
 * the depth at 0 owns the queue: it empties it at the start and runs or drops it at the end, while
 * inner ones only add to it.
 */
#include "core/StoreCommit.h"

#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/ProcessStatic.h"
#include "platform/Services.h"

namespace vx {
namespace {

struct OpenActions {
    int depth = 0;
    std::vector<std::function<void()>> changes;
};
ProcessStatic<OpenActions> s_open;

}  // namespace

StoreCommit::StoreCommit() : m_transaction(Services::Get<KeyValueStore>()) {
    m_outermost = s_open->depth++ == 0;
    if (m_outermost) s_open->changes.clear();
}

StoreCommit::~StoreCommit() {
    if (m_done) return;
    --s_open->depth;
    // m_transaction rolls back as it goes; a rolled-back action changes nothing in memory.
    if (m_outermost) s_open->changes.clear();
}

void StoreCommit::Then(std::function<void()> change) {
    if (change) s_open->changes.push_back(std::move(change));
}

bool StoreCommit::Commit() {
    if (m_done) return m_committed;
    // Set first, so that the destructor does not lower the depth a second time.
    m_done = true;
    --s_open->depth;
    m_committed = m_transaction.Commit();
    if (!m_outermost) return m_committed;
    // Moved to a local because a change may open a StoreCommit of its own, which clears the shared
    // queue during this loop.
    std::vector<std::function<void()>> changes = std::move(s_open->changes);
    s_open->changes.clear();
    if (!m_committed) {
        Debug::LogError(
            "The saved data could not be written; the action is undone and nothing of it is kept");
        return false;
    }
    for (const auto& change : changes)
        change();
    return true;
}

void StoreCommit::AfterCommit(std::function<void()> change) {
    if (!change) return;
    // The depth is back at 0 while Commit() runs the queued changes, so a call from one of them
    // acts at once.
    if (s_open->depth > 0) {
        s_open->changes.push_back(std::move(change));
    } else {
        change();
    }
}

bool StoreCommit::InProgress() {
    return s_open->depth > 0;
}

}  // namespace vx
