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
// Time and jumps come from the level state manager of the running scene; without one (a scene
// that is not a level) they read 0.
//
// Nothing is cached between events and nothing is retried. Main thread only.

namespace vx {

class AnalyticsEvents {
public:
    static void GameStart();
    static void LevelLoad(bool isRestarted);
    static void LevelStart(bool isRestarted);
    static void LevelRestart();
    static void LevelFail();
    static void LevelSkip();
    static void LevelComplete(bool isSkiped);
    static void OnCheckPointTrigger(int checkpointNum);
    static void OnClickLevelNext(int level);
    static void OnClickResetProgress();
    static void OnClickShopOpen();
    static void OnClickShopClose();

    /// The device clock's current moment as whole seconds since 1970-01-01 00:00 UTC.
    static double GetUnixTime();
};

}  // namespace vx
