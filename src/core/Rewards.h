#pragma once
// What a player earns beside the coins picked up on the course: stars for how well a level went,
// a coin bonus for every completed level and for every new star, and a daily gift that grows
// with a streak of days. This is the economy's arithmetic and its saved state; the level-complete
// card and the main menu show it (ui/CompleteRewards.h, ui/DailyGift.h).
//
// Stars: a level completed within its par of jumps (the jumps of its recorded solution, see
// game/LevelPars.h) earns 3 stars, a little over par (up to TwoStarJumps(par)) 2, otherwise 1.
// A level without a par earns 3: completing it is all there is to ask.
//
// Saved keys (new ones, beside those of the game's own table; each claim is one commit):
//   "stars_<level>"       best stars earned on the level, 1..3 (missing: never completed)
//   "best_jumps_<level>"  fewest jumps the level was completed in
//   "gift_day"            day number (days since the first launch) of the last gift claimed
//   "gift_streak"         days in a row, ending on "gift_day", that a gift was claimed
//
// Days are the player profile's day numbers, on the trusted clock: setting the device's clock
// back does not move them, so a gift is claimed at most once per day number and never again for
// a day number at or before the last one claimed. Main thread only.

#include <array>
#include <string>

namespace vx {

/// Most jumps that still earn 2 stars on a level with this par: half as many again, and at least
/// two more.
int TwoStarJumps(int par);
/// Stars of a completed run: 3 within `par` jumps (or without a par, `par` <= 0), 2 up to
/// TwoStarJumps(par), otherwise 1.
int StarsForRun(int jumps, int par);

class Rewards {
public:
    static constexpr int c_maxStars = 3;
    /// Coins every completed level pays, each time it is completed: c_levelBonus, and one more
    /// for every c_levelsPerBonusCoin levels (later levels are longer and harder).
    static constexpr int c_levelBonus = 10;
    static constexpr int c_levelsPerBonusCoin = 3;
    static int LevelBonus(int level);
    /// Coins for each star above the level's best so far.
    static constexpr int c_coinsPerNewStar = 5;
    /// Coins for as many stars as the best in fewer jumps than ever (the jumps only go down, so
    /// this cannot be earned over and over).
    static constexpr int c_coinsForFewerJumps = 3;

    /// Best stars of `level` (0 when never completed).
    static int BestStars(int level);
    /// Fewest jumps `level` was completed in (0 when never).
    static int BestJumps(int level);
    /// Best stars summed over levels 1..`levelCount`.
    static int StarTotal(int levelCount);

    /// What one completed run pays when claimed once (before a video's doubling).
    struct LevelClaim {
        int level = 0;
        int jumps = 0;
        int par = 0;
        int coins = 0;         // picked up on the course
        int levelBonus = 0;    // LevelBonus(level)
        int stars = 0;         // earned by this run
        int newStars = 0;      // above the best so far
        int starBonus = 0;     // newStars * c_coinsPerNewStar
        int bestBonus = 0;     // c_coinsForFewerJumps when the best stars come in fewer jumps
        int extraBonus = 0;    // other bonuses of the run (a rival beaten)
        bool newBest = false;  // more stars, or as many in fewer jumps, than ever before
        int Total() const { return coins + levelBonus + starBonus + bestBonus + extraBonus; }
    };
    /// The claim of a run of `level` completed in `jumps` with `coins` picked up.
    static LevelClaim Reckon(int level, int coins, int jumps, int par, int extraBonus = 0);
    /// Banks `multiplier` × the claim's total and keeps the run's stars and jumps where they beat
    /// the best, all in one commit (joining a StoreCommit in progress). False (and nothing
    /// stored) when the commit failed.
    static bool Bank(const LevelClaim& claim, int multiplier);
};

/// The debug log's line of a banked level reward:
/// "Level reward: level 2, 3 jumps, par 3, 3 stars, 3 picked up + 10 level + 15 stars + 0 other = 28 x1 = 28
/// coins".
std::string RewardLine(const Rewards::LevelClaim& claim, int multiplier);

class DailyGift {
public:
    /// Coins of the gift on each day of a streak; day 7 and every later day in a row give the last.
    static constexpr std::array<int, 7> c_gifts = {15, 20, 25, 30, 40, 50, 75};

    struct Offer {
        bool available = false;  // not yet claimed today
        int streakDay = 0;       // the day of the streak this gift makes (1 after a missed day)
        int coins = 0;
    };
    /// Today's gift on day number `today`.
    static Offer OfferFor(int today);
    /// Today's gift on the profile's day number (the trusted clock's).
    static Offer Today();
    /// Claims the gift of day `today`: coins, the day and the streak in one commit. False (and
    /// nothing stored) when there is no gift to claim or the commit failed.
    static bool Claim(int today);
    /// The gift of the `streakDay`th day in a row.
    static int GiftFor(int streakDay);
};

}  // namespace vx
