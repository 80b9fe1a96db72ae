#pragma once
// A reward the player is given (a race bonus, a video's coins) is one commit of the saved data
// (StoreCommit): every write it makes reaches the disk together, or none does. When the commit
// fails (a full disk, a broken file) the balance stays as it was, the log says so, and whoever
// listens on `s_onNotSaved` (the canvas's message box, where it says such things) tells the
// player, briefly, that the reward could not be saved. Main thread only.

#include <functional>
#include <string>

#include "engine/ProcessStatic.h"

namespace vx::reward {

/// Adds `coins` (saturating at the range of an int) to the saved balance in one commit; joins an
/// action already in progress, which then decides. False, and told, when it did not reach the
/// disk. `what` names the reward in the log ("the rival's bonus").
bool BankCoins(int coins, const std::string& what);

/// A reward's commit failed: a warning in the log and `s_onNotSaved` told.
void NotSaved(const std::string& what);

/// Told when a reward's commit failed; empty when nobody shows it.
inline ProcessStatic<std::function<void()>> s_onNotSaved{nullptr};

}  // namespace vx::reward
