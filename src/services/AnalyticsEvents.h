#pragma once
// The game's own analytics events: one static operation per event, each gathering the current
// values of the level run, the player profile and the build, and sending one event through the
// dispatcher (services/Analytics.h). Event and parameter names are the contract with the
// analytics dashboards; the parameters go in the order listed.
//
//   game_start               version, day, event_timestamp
//   level_load               is_level_restart, level_number, level_name, version, day, event_timestamp
//   level_start              is_level_restart, level_number, level_name, character, version,
//                            event_timestamp
//   level_restart            time, jumps, level_number, level_name, character, version, day,
//   level_fail, level_skip   event_timestamp
//   level_completed          is_level_skip, time_to_win, jumps, level_number, level_name, character,
//                            version, day, event_timestamp
//   level_checkpoint         checkpointNum, time, jumps, level_number, level_name, version, day,
//                            event_timestamp
//   on_click_level_next      time, jumps, level_number (the argument), level_name, character, version,
//                            day, event_timestamp
//   on_click_reset_progress, level_number, level_name, character, version, day, event_timestamp
//   shop_open, shop_closed
//
// Values: "version" the build's version text; "day" whole days since the first launch (the
// profile's trusted clock); "event_timestamp" the device clock's moment in whole seconds since
// 1970 UTC, sent as a double; "level_number" the saved level; "level_name" the running scene;
// "character" the worn skin; "time"/"time_to_win" whole seconds of play; "jumps" the run's jumps.
// Time and jumps are the caller's: the level flow passes its run (`LevelRun`) down, so that this
// catalogue reads nothing of the game's own objects.
//
// Nothing is cached between events and nothing is retried. Main thread only.

namespace vx {

/// What the events of a level run say about the run itself.
struct LevelRun {
    /// Whole seconds of play, truncated ("time", "time_to_win").
    int time = 0;
    int jumps = 0;
};

class AnalyticsEvents {
public:
    static void GameStart();
    static void LevelLoad(bool isRestarted);
    static void LevelStart(bool isRestarted);
    static void LevelRestart(const LevelRun& run);
    static void LevelFail(const LevelRun& run);
    static void LevelSkip(const LevelRun& run);
    static void LevelComplete(bool isSkiped, const LevelRun& run);
    static void OnCheckPointTrigger(int checkpointNum, const LevelRun& run);
    static void OnClickLevelNext(int level, const LevelRun& run);
    static void OnClickResetProgress();
    static void OnClickShopOpen();
    static void OnClickShopClose();

    /// The device clock's current moment as whole seconds since 1970-01-01 00:00 UTC.
    static double GetUnixTime();
};

}  // namespace vx
