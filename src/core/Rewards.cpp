/*
 * Works out what a level run or a daily gift pays, then writes it to the saved data. Reckon and
 * OfferFor only read; Bank and Claim write, each inside one StoreCommit, and hand their log line
 * to Then. For one run Reckon has to come before Bank, because Bank raises the stored bests that
 * Reckon compares against.
 */
#include "core/Rewards.h"

#include <algorithm>
#include <string>

#include "core/Interaction.h"
#include "core/SaveData.h"
#include "core/StoreCommit.h"
#include "engine/Log.h"

namespace vx {

namespace {

std::string StarsKey(int level) {
    return "stars_" + std::to_string(level);
}
std::string JumpsKey(int level) {
    return "best_jumps_" + std::to_string(level);
}
constexpr const char* c_giftDayKey = "gift_day";
constexpr const char* c_giftStreakKey = "gift_streak";

}  // namespace

std::string RewardLine(const Rewards::LevelClaim& claim, int multiplier) {
    return "Level reward: level " + std::to_string(claim.level) + ", " + std::to_string(claim.jumps) +
           " jumps, par " + std::to_string(claim.par) + ", " + std::to_string(claim.stars) + " stars, " +
           std::to_string(claim.coins) + " picked up + " + std::to_string(claim.levelBonus) + " level + " +
           std::to_string(claim.starBonus) + " stars + " + std::to_string(claim.bestBonus) + " best + " +
           std::to_string(claim.extraBonus) + " other = " + std::to_string(claim.Total()) + " x" +
           std::to_string(multiplier) + " = " + std::to_string(claim.Total() * multiplier) + " coins";
}

// The half is rounded up: par 3 gives 3 + 2 = 5, par 7 gives 7 + 4 = 11. The minimum of two
// matters only for the smallest pars, so par 1 gives 3.
int TwoStarJumps(int par) {
    return par + std::max(2, (par + 1) / 2);
}

int StarsForRun(int jumps, int par) {
    if (par <= 0 || jumps <= par) return 3;
    return jumps <= TwoStarJumps(par) ? 2 : 1;
}

// Integer division: levels 1 and 2 pay 10, level 3 pays 11. A negative level counts as 0.
int Rewards::LevelBonus(int level) {
    return c_levelBonus + std::max(0, level) / c_levelsPerBonusCoin;
}

// The clamp keeps a stored value outside the range from distorting the star bonus or the totals: 9
// reads as 3.
int Rewards::BestStars(int level) {
    return std::clamp(SaveData::GetParamInt(StarsKey(level), 0), 0, c_maxStars);
}

int Rewards::BestJumps(int level) {
    return std::max(0, SaveData::GetParamInt(JumpsKey(level), 0));
}

int Rewards::StarTotal(int levelCount) {
    int total = 0;
    for (int level = 1; level <= levelCount; ++level)
        total += BestStars(level);
    return total;
}

Rewards::LevelClaim Rewards::Reckon(int level, int coins, int jumps, int par, int extraBonus) {
    LevelClaim claim;
    claim.level = level;
    claim.jumps = std::max(0, jumps);
    claim.par = par;
    claim.coins = std::max(0, coins);
    claim.levelBonus = LevelBonus(level);
    claim.stars = StarsForRun(claim.jumps, par);
    const int best = BestStars(level);
    const int bestJumps = BestJumps(level);
    // Only the improvement pays: a best of 1 and a run of 3 stars give 2 new stars, so 10 coins.
    claim.newStars = std::max(0, claim.stars - best);
    claim.starBonus = claim.newStars * c_coinsPerNewStar;
    claim.extraBonus = std::max(0, extraBonus);
    // With a best of 2 stars in 6 jumps, 2 stars in 5 jumps qualify. If stars are stored without a
    // jump count, bestJumps is 0 and the test fails.
    const bool fewerJumps = best > 0 && claim.stars == best && claim.jumps < bestJumps;
    claim.bestBonus = fewerJumps ? c_coinsForFewerJumps : 0;
    claim.newBest = best == 0 || claim.stars > best || fewerJumps;
    return claim;
}

bool Rewards::Bank(const LevelClaim& claim, int multiplier) {
    StoreCommit bank;
    const int times = std::max(1, multiplier);
    SaveData::AddCoins(claim.Total() * times);
    if (claim.stars > BestStars(claim.level)) SaveData::SetParam(StarsKey(claim.level), claim.stars);
    const int bestJumps = BestJumps(claim.level);
    // The jump record is kept apart from the stars. A run of 0 jumps is not stored, since 0 reads
    // back as never completed.
    if (claim.jumps > 0 && (bestJumps == 0 || claim.jumps < bestJumps))
        SaveData::SetParam(JumpsKey(claim.level), claim.jumps);
    bank.Then([claim, times] { Debug::Log(RewardLine(claim, times)); });
    return bank.Commit();
}

int DailyGift::GiftFor(int streakDay) {
    const int day = std::clamp(streakDay, 1, static_cast<int>(c_gifts.size()));
    return c_gifts[static_cast<size_t>(day - 1)];
}

DailyGift::Offer DailyGift::OfferFor(int today) {
    Offer offer;
    // The default of 0 is also the number of the first day, so only the key's presence tells a
    // gift claimed on day 0 from none at all.
    const bool claimedBefore = SaveData::HasParam(c_giftDayKey);
    const int lastDay = SaveData::GetParamInt(c_giftDayKey, 0);
    if (claimedBefore && today <= lastDay) return offer;  // claimed today, or the clock is behind it
    const int streak = std::max(0, SaveData::GetParamInt(c_giftStreakKey, 0));
    offer.available = true;
    // After a gift on day 4 with streak 2, day 5 makes streak 3 (25 coins), while day 6 starts
    // again at 1 (15 coins).
    offer.streakDay = claimedBefore && today == lastDay + 1 ? streak + 1 : 1;
    offer.coins = GiftFor(offer.streakDay);
    return offer;
}

DailyGift::Offer DailyGift::Today() {
    return OfferFor(Interaction::Instance().DaysFromStart());
}

bool DailyGift::Claim(int today) {
    // The offer is worked out afresh from the saved day, so a second claim for the same day ends
    // before a commit is opened.
    const Offer offer = OfferFor(today);
    if (!offer.available) return false;
    StoreCommit gift;
    SaveData::AddCoins(offer.coins);
    SaveData::SetParam(c_giftDayKey, today);
    SaveData::SetParam(c_giftStreakKey, offer.streakDay);
    gift.Then([offer, today] {
        Debug::Log("Daily gift: day " + std::to_string(today) + ", streak " +
                   std::to_string(offer.streakDay) + ", " + std::to_string(offer.coins) + " coins");
    });
    return gift.Commit();
}

}  // namespace vx
