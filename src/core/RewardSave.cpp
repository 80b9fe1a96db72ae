/*
 * Adds reward coins inside a StoreCommit and, if that fails, logs a warning and calls the listener
 * when one is set.
 */
#include "core/RewardSave.h"

#include "core/SaveData.h"
#include "core/StoreCommit.h"
#include "engine/Log.h"

namespace vx::reward {

void NotSaved(const std::string& what) {
    Debug::LogWarning("The reward (" + what + ") could not be saved; the balance stays " +
                      std::to_string(SaveData::Coins()));
    if (*s_onNotSaved) (*s_onNotSaved)();
}

bool BankCoins(int coins, const std::string& what) {
    // Opened before AddCoins so that the write belongs to it.
    StoreCommit commit;
    SaveData::AddCoins(coins);
    if (commit.Commit()) return true;
    NotSaved(what);
    return false;
}

}  // namespace vx::reward
