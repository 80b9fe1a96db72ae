/*
 * Turns moments of play into named events. A public method collects the saved level, running
 * scene, worn skin, build and day as they stand at that instant, adds whatever the caller passed
 * in, and hands name and value pairs to Analytics::SendEvent. Nothing is stored here, so the
 * values are those of the call and an event must be sent before the game moves on to the next
 * level or scene. Events with the same parameter set share one helper, which keeps their order
 * identical.
 */
#include "services/AnalyticsEvents.h"

#include <chrono>
#include <cmath>
#include <string>

#include "core/Interaction.h"
#include "core/SaveData.h"
#include "engine/App.h"
#include "platform/DeviceClock.h"
#include "platform/Services.h"
#include "services/Analytics.h"

namespace vx {

namespace {

const char* const c_version = VX_VERSION;

int Day() {
    return Interaction::Instance().DaysFromStart();
}
// Reads the save at the moment of the call, so an event sent after the saved level has advanced
// carries the new number.
int LevelNumber() {
    return SaveData::Level();
}
std::string LevelName() {
    return SceneManager::activeSceneName();
}
int Character() {
    return SaveData::Skin();
}
// The events that carry the run's time and jumps, then the level, skin, build and day.
void SendRunEvent(const char* name, const LevelRun& run) {
    // Eight pairs. C++ leaves the order in which these getters run open, but the order of the
    // parameters follows their position here, so it does not change.
    Analytics::SendEvent(name, "time", run.time, "jumps", run.jumps, "level_number", LevelNumber(),
                         "level_name", LevelName(), "character", Character(), "version", c_version, "day",
                         Day(), "event_timestamp", AnalyticsEvents::GetUnixTime());
}

void SendLevelEvent(const char* name) {
    Analytics::SendEvent(name, "level_number", LevelNumber(), "level_name", LevelName(), "character",
                         Character(), "version", c_version, "day", Day(), "event_timestamp",
                         AnalyticsEvents::GetUnixTime());
}

}  // namespace

// Prefers the registered DeviceClock and falls back to the system clock when there is none. The
// division is done in double and then floored: 1500 ms gives 1, and -500 ms gives -1, where
// integer division would give 0.
double AnalyticsEvents::GetUnixTime() {
    int64_t utcMs = 0;
    if (const DeviceClock* clock = Services::Get<DeviceClock>()) {
        utcMs = clock->WallUtcMs();
    } else {
        using namespace std::chrono;
        utcMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
    // Whole seconds, the fraction of the current one dropped (also before 1970).
    return std::floor(static_cast<double>(utcMs) / 1000.0);
}

void AnalyticsEvents::GameStart() {
    Analytics::SendEvent("game_start", "version", c_version, "day", Day(), "event_timestamp", GetUnixTime());
}

void AnalyticsEvents::LevelLoad(bool isRestarted) {
    Analytics::SendEvent("level_load", "is_level_restart", isRestarted, "level_number", LevelNumber(),
                         "level_name", LevelName(), "version", c_version, "day", Day(), "event_timestamp",
                         GetUnixTime());
}

void AnalyticsEvents::LevelStart(bool isRestarted) {
    Analytics::SendEvent("level_start", "is_level_restart", isRestarted, "level_number", LevelNumber(),
                         "level_name", LevelName(), "character", Character(), "version", c_version,
                         "event_timestamp", GetUnixTime());
}

void AnalyticsEvents::LevelRestart(const LevelRun& run) {
    SendRunEvent("level_restart", run);
}
void AnalyticsEvents::LevelFail(const LevelRun& run) {
    SendRunEvent("level_fail", run);
}
void AnalyticsEvents::LevelSkip(const LevelRun& run) {
    SendRunEvent("level_skip", run);
}

void AnalyticsEvents::LevelComplete(bool isSkiped, const LevelRun& run) {
    // Nine pairs, the most the pair form takes: the first fills its named arguments and the other
    // eight make the rest 16 long. A tenth would not compile. The run's time goes under
    // "time_to_win" here, not "time".
    Analytics::SendEvent("level_completed", "is_level_skip", isSkiped, "time_to_win", run.time, "jumps",
                         run.jumps, "level_number", LevelNumber(), "level_name", LevelName(), "character",
                         Character(), "version", c_version, "day", Day(), "event_timestamp", GetUnixTime());
}

void AnalyticsEvents::OnCheckPointTrigger(int checkpointNum, const LevelRun& run) {
    Analytics::SendEvent("level_checkpoint", "checkpointNum", checkpointNum, "time", run.time, "jumps",
                         run.jumps, "level_number", LevelNumber(), "level_name", LevelName(), "version",
                         c_version, "day", Day(), "event_timestamp", GetUnixTime());
}

void AnalyticsEvents::OnClickLevelNext(int level, const LevelRun& run) {
    // The level comes from the caller, not from LevelNumber(), so the event does not depend on
    // whether the save has already advanced.
    Analytics::SendEvent("on_click_level_next", "time", run.time, "jumps", run.jumps, "level_number", level,
                         "level_name", LevelName(), "character", Character(), "version", c_version, "day",
                         Day(), "event_timestamp", GetUnixTime());
}

void AnalyticsEvents::OnClickResetProgress() {
    SendLevelEvent("on_click_reset_progress");
}
void AnalyticsEvents::OnClickShopOpen() {
    SendLevelEvent("shop_open");
}
void AnalyticsEvents::OnClickShopClose() {
    SendLevelEvent("shop_closed");
}

}  // namespace vx
