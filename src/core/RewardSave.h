#pragma once
// A reward the player is given (a level's coins, the coins of a video, a race bonus, a gift) is
// one commit of the saved data: every write it makes reaches the disk together, or none does.
// When the commit fails (a full disk, a broken file) the balance stays as it was, the log says
// so, and whoever listens on `s_onNotSaved` (the canvas's message box) tells the player, briefly,
// that the reward could not be saved. Main thread only.

#include <functional>
#include <string>

#include "engine/ProcessStatic.h"

namespace vx::reward {

/// Adds `coins` (saturating at the range of an int) to the saved balance, together with whatever
/// `alsoWrite` writes, in one commit. True when it reached the disk (or there is no store, as in a
/// run without saved data). `what` names the reward in the log ("level coins").
bool BankCoins(int coins, const std::string& what, const std::function<void()>& alsoWrite = {});

/// Runs `writes` as one commit; on failure logs and tells `s_onNotSaved`. True when committed.
bool Commit(const std::string& what, const std::function<void()>& writes);

/// Told when a reward's commit failed; empty when nobody shows it.
inline ProcessStatic<std::function<void()>> s_onNotSaved{nullptr};

}  // namespace vx::reward
