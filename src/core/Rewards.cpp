#include "core/Rewards.h"

#include <algorithm>
#include <string>

#include "core/Interaction.h"
#include "core/SaveData.h"
#include "core/StoreCommit.h"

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

int TwoStarJumps(int par) {
    return par + std::max(2, (par + 1) / 2);
}

int StarsForRun(int jumps, int par) {
    if (par <= 0 || jumps <= par) return 3;
    return jumps <= TwoStarJumps(par) ? 2 : 1;
}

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
    claim.levelBonus = c_levelBonus;
    claim.stars = StarsForRun(claim.jumps, par);
    const int best = BestStars(level);
    const int bestJumps = BestJumps(level);
    claim.newStars = std::max(0, claim.stars - best);
    claim.starBonus = claim.newStars * c_coinsPerNewStar;
    claim.extraBonus = std::max(0, extraBonus);
    claim.newBest = best == 0 || claim.stars > best || (claim.stars == best && claim.jumps < bestJumps);
    return claim;
}

bool Rewards::Bank(const LevelClaim& claim, int multiplier) {
    StoreCommit bank;
    SaveData::AddCoins(claim.Total() * std::max(1, multiplier));
    if (claim.stars > BestStars(claim.level)) SaveData::SetParam(StarsKey(claim.level), claim.stars);
    const int bestJumps = BestJumps(claim.level);
    if (claim.jumps > 0 && (bestJumps == 0 || claim.jumps < bestJumps))
        SaveData::SetParam(JumpsKey(claim.level), claim.jumps);
    return bank.Commit();
}

int DailyGift::GiftFor(int streakDay) {
    const int day = std::clamp(streakDay, 1, static_cast<int>(c_gifts.size()));
    return c_gifts[static_cast<size_t>(day - 1)];
}

DailyGift::Offer DailyGift::OfferFor(int today) {
    Offer offer;
    const bool claimedBefore = SaveData::HasParam(c_giftDayKey);
    const int lastDay = SaveData::GetParamInt(c_giftDayKey, 0);
    if (claimedBefore && today <= lastDay) return offer;  // claimed today, or the clock is behind it
    const int streak = std::max(0, SaveData::GetParamInt(c_giftStreakKey, 0));
    offer.available = true;
    offer.streakDay = claimedBefore && today == lastDay + 1 ? streak + 1 : 1;
    offer.coins = GiftFor(offer.streakDay);
    return offer;
}

DailyGift::Offer DailyGift::Today() {
    return OfferFor(Interaction::Instance().DaysFromStart());
}

bool DailyGift::Claim(int today) {
    const Offer offer = OfferFor(today);
    if (!offer.available) return false;
    StoreCommit gift;
    SaveData::AddCoins(offer.coins);
    SaveData::SetParam(c_giftDayKey, today);
    SaveData::SetParam(c_giftStreakKey, offer.streakDay);
    return gift.Commit();
}

}  // namespace vx
