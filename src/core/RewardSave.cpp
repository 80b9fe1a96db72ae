#include "core/RewardSave.h"

#include "core/SaveData.h"
#include "engine/Log.h"
#include "platform/KeyValueStore.h"
#include "platform/Services.h"

namespace vx::reward {

bool Commit(const std::string& what, const std::function<void()>& writes) {
    StoreTransaction transaction(Services::Get<KeyValueStore>());
    if (writes) writes();
    if (transaction.Commit()) return true;
    Debug::LogWarning("The reward (" + what + ") could not be saved; the balance stays " +
                      std::to_string(SaveData::Coins()));
    if (*s_onNotSaved) (*s_onNotSaved)();
    return false;
}

bool BankCoins(int coins, const std::string& what, const std::function<void()>& alsoWrite) {
    return Commit(what, [&] {
        SaveData::AddCoins(coins);
        if (alsoWrite) alsoWrite();
    });
}

}  // namespace vx::reward
