/*
 * Decides the race once and keeps the result: the outcome leaves Open through Settle or
 * OnRivalAtFinish and then stays. Both read the game manager's completion state, and the arrival
 * handler settles first. Bonus reads the stored outcome without settling.
 */
#include "game/RivalRace.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Registry.h"
#include "game/GameManager.h"

namespace vx {

namespace {
const bool s_registered =
    Registry::Type<RivalRace>("RivalRace").Field("m_bonusCoins", &RivalRace::m_bonusCoins).Done();
}  // namespace

void RivalRace::Awake() {
    Instance = this;
}

void RivalRace::Update() {
    Settle();
}

void RivalRace::OnRivalAtFinish() {
    const GameManager* manager = GameManager::Instance.Get();
    // Before play the rival stands frozen where the scene put it: nothing to race yet.
    if (m_rivalArrived || !manager || (manager->IsWaiting() && !manager->IsLevelCompleted())) return;
    m_rivalArrived = true;
    // Settling first gives the player a completion that no Update has seen yet; without it the
    // rival could take a level already won.
    if (Settle() != Outcome::Open) {
        Debug::Log("Rival race: the rival reached the finish");
        return;
    }
    m_outcome = Outcome::RivalFirst;
    Debug::Log("Rival race: the rival reached the finish first");
}

RivalRace::Outcome RivalRace::Settle() {
    const GameManager* manager = GameManager::Instance.Get();
    if (m_outcome != Outcome::Open || !manager || !manager->IsLevelCompleted()) return m_outcome;
    m_outcome = Outcome::PlayerFirst;
    Debug::Log("Rival race: the player won (+" + std::to_string(Bonus()) + " coins)");
    return m_outcome;
}

int RivalRace::Bonus() const {
    // A negative setting pays nothing: -5 gives 0.
    return m_outcome == Outcome::PlayerFirst ? std::max(0, m_bonusCoins) : 0;
}

}  // namespace vx
