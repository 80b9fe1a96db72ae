#pragma once
// StoreCommit: one player action that writes the saved data and changes what the game holds in
// memory (a purchase, a reward, a skipped level). The writes go into one store transaction; the
// changes in memory are queued with Then() and run only once that transaction has committed. A
// commit that fails (a full disk, an I/O error, a rollback anywhere inside) drops them, so that
// memory keeps agreeing with the file: the game never believes in a skin, a balance or a level
// that the file does not hold.
//
// Actions nest as the store's transactions do: an action begun inside another joins it, and its
// Then() queues on the outermost one, which decides for all. Without a store (a game run without
// saved data) the writes are dropped by SaveData and the changes run at the commit.
//
//     StoreCommit purchase;
//     SaveData::SetCoins(coins - price);
//     purchase.Then([&] { owned[skin] = true; });
//     if (!purchase.Commit()) ...;   // nothing changed, on disk or in memory
//
// Main thread only.

#include <functional>

#include "platform/KeyValueStore.h"

namespace vx {

class StoreCommit {
public:
    /// Begins (or joins) a transaction on the registered store.
    StoreCommit();
    /// An action left without Commit() (an exception, an early return) rolls back: its queued
    /// changes never run, and the outermost action fails.
    ~StoreCommit();
    StoreCommit(const StoreCommit&) = delete;
    StoreCommit& operator=(const StoreCommit&) = delete;

    /// Queues a change in memory that follows the writes; it runs after the outermost commit
    /// succeeded, in the order queued, and never when it failed.
    void Then(std::function<void()> change);
    /// Ends this action. The outermost one commits and returns whether its writes reached the
    /// file (its queued changes have run then); an inner one returns true and leaves it to the
    /// outermost. Further calls return the first result.
    bool Commit();

    /// Queues `change` on the action in progress, or runs it at once when there is none.
    static void AfterCommit(std::function<void()> change);
    /// Whether an action is open.
    static bool InProgress();

private:
    StoreTransaction m_transaction;
    bool m_outermost = false;
    bool m_done = false;
    bool m_committed = false;
};

}  // namespace vx
