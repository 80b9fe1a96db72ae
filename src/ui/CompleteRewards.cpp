/*
 * Turns a finished run into one claim and presents it. Begin reckons the claim, writes the labels
 * and starts the ShowStars routine; AddBonus can then enlarge the claim and rewrites the labels.
 * Bank passes on the same m_claim that the labels were written from. Begin has to come before
 * AddBonus, because it replaces the claim and clears the extra labels.
 */
#include "ui/CompleteRewards.h"

#include <algorithm>

#include "audio_fx/EffectProc.h"
#include "audio_fx/FxScale.h"
#include "audio_fx/HapticCues.h"
#include "audio_fx/SoundsMan.h"
#include "engine/Engine.h"
#include "game/GameManager.h"
#include "game/LevelPars.h"
#include "ui/UiText.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<CompleteRewards>("CompleteRewards")
                              .Field("m_stars", &CompleteRewards::m_stars)
                              .Field("m_txtRun", &CompleteRewards::m_txtRun)
                              .Field("m_txtBonus", &CompleteRewards::m_txtBonus)
                              .Field("m_starSound", &CompleteRewards::m_starSound)
                              .Field("m_starInterval", &CompleteRewards::m_starInterval)
                              .Done();

GameObject* Fill(GameObject& star) {
    // A star without a "Fill" child gives null, and both callers then leave its look alone.
    Transform* fill = star.transform().Find("Fill");
    return fill ? &fill->gameObject() : nullptr;
}

std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
}  // namespace

void CompleteRewards::Begin(int coins, const Ref<Text>& single, const Ref<Text>& twice,
                            float firstStarDelay) {
    const GameManager* manager = GameManager::Instance.Get();
    const int jumps = manager ? manager->GetJumps() : 0;
    m_claim = Rewards::Reckon(SceneManager::activeSceneIndex(), coins, jumps, LevelPars::CurrentPar());
    m_extraLabels.clear();
    m_single = single;
    m_twice = twice;
    m_starsShown = 0;
    for (const Ref<GameObject>& star : m_stars) {
        if (!star) continue;
        if (GameObject* fill = Fill(*star)) fill->SetActive(false);
    }
    WriteLabels();
    StartRoutine(ShowStars(firstStarDelay));
}

void CompleteRewards::AddBonus(int coins, const std::string& label) {
    // A negative amount counts as 0 in the sum and in the label alike, so the two agree: -5 adds
    // nothing and reads "+0".
    m_claim.extraBonus += std::max(0, coins);
    m_extraLabels.push_back("+" + std::to_string(std::max(0, coins)) + " " + label);
    WriteLabels();
}

void CompleteRewards::WriteLabels() {
    SetText(m_single, std::to_string(m_claim.Total()));
    SetText(m_twice, std::to_string(2 * m_claim.Total()));
    std::string run = Plural(m_claim.jumps, "JUMP", "JUMPS");
    if (m_claim.par > 0) {
        run += " \u00b7 PAR " + std::to_string(m_claim.par);
        // The hint is left out once the run has the full stars, as there is nothing more to aim
        // for.
        if (m_claim.stars < Rewards::c_maxStars) run += " FOR 3 STARS";
    }
    SetText(m_txtRun, run);
    // The level part is always written; the other built-in parts appear only above 0. With no
    // coins, a level bonus of 10 and a best bonus of 5 the line reads "+10 LEVEL · +5 BEST".
    std::string bonus = m_claim.coins > 0 ? "+" + Plural(m_claim.coins, "COIN", "COINS") + " \u00b7 " : "";
    bonus += "+" + std::to_string(m_claim.levelBonus) + " LEVEL";
    if (m_claim.starBonus > 0) bonus += " \u00b7 +" + std::to_string(m_claim.starBonus) + " STARS";
    if (m_claim.bestBonus > 0) bonus += " \u00b7 +" + std::to_string(m_claim.bestBonus) + " BEST";
    for (const std::string& extra : m_extraLabels)
        bonus += " \u00b7 " + extra;
    SetText(m_txtBonus, bonus);
}

Routine CompleteRewards::ShowStars(float delay) {
    co_await WaitSeconds{std::max(0.0f, delay)};
    // Held to the number of markers, so a scene with two markers and a claim of three stars runs
    // the loop twice and stays inside m_stars.
    const int earned = std::min<int>(m_claim.stars, static_cast<int>(m_stars.size()));
    for (int i = 0; i < earned; ++i) {
        if (GameObject* star = m_stars[static_cast<size_t>(i)].Get()) {
            if (GameObject* fill = Fill(*star)) {
                fill->SetActive(true);
                EffectProc* proc = EffectProc::GetProc(fill);
                proc->ClearEffects();
                proc->Add<FxScale>(0.2f, 1.35f, 0.12f, false);
                proc->Add<FxScale>(1.35f, 1.0f, 0.12f, false);
            }
        }
        // Outside the null checks, so a star with a missing marker still sounds and is counted.
        // The pitches are 1.0, 1.12 and 1.24.
        SoundsMan::PlayPitch(m_starSound, 1.0f + 0.12f * static_cast<float>(i));
        Buzz(HapticCue::Star);
        m_starsShown = i + 1;
        co_await WaitSeconds{m_starInterval};
    }
    // Replaces the line of jumps only after the last star's interval. While the level's best stars
    // read 0, that line stays even if newBest is set.
    if (m_claim.newBest && Rewards::BestStars(m_claim.level) > 0) SetText(m_txtRun, "NEW BEST!");
}

bool CompleteRewards::Bank(int multiplier) {
    return Rewards::Bank(m_claim, multiplier);
}

}  // namespace vx
