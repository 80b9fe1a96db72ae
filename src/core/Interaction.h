#pragma once
// Interaction: the player-profile facade. One plain object per process, created on first use,
// that keeps the first-launch date and counts days since it, hands out named timers that survive
// restarts, keeps temporary values for the running process, offers the coin purse and the stored
// profile flags, starts the outside services once at boot, and reads the remote configuration.
//
// Time: always the trusted clock's local date and time (Services::Get<TrustedClock>()), never
// the device clock, in local civil milliseconds (platform/LocalTime.h). A calendar day is then
// exactly 86 400 000 ms, so the day number is a plain division.
//
// Stored keys (in the run's KeyValueStore, each write flushed before it returns):
//   "first_start_day"  the first launch's date as long-date text, "Wednesday, 23 December 2026"
//                      (English names whatever the device's language, so it reads back the same
//                      on every launch); written once
//   "last_day_start"   the day number of the latest launch
//   "vip_status", "ad_counter", "ads_removed", "sfx_mute", "vibro_mute", "rewarded_counter",
//   "isTutorialPassed" the profile flags and counters (flags stored as 1 or 0)
//   "timer_<name>"     a timer's deadline as "2026-12-23T23:52:00" (local, whole seconds)
//
// The instance is process state: a new run of the app starts without one, so the next call of
// Instance() is a relaunch over the same store. Temporary values and Scores live in memory only.
// Main thread only.

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

class Interaction {
public:
    /// The single instance; the first call creates it (recording the launch) and then publishes it.
    static Interaction& Instance();

    Interaction(const Interaction&) = delete;
    Interaction& operator=(const Interaction&) = delete;

    /// Starts the outside services once per process: the advert manager, the mobile analytics
    /// service, the social SDK, then subscribes RemoteSettingsCompleted to the remote
    /// configuration. Returns whether this had been done before (false on the first call).
    bool InitAll();

    // ---- time and days ----
    /// The trusted clock's current local date and time, in local civil milliseconds.
    int64_t TimeNow() const;
    /// Whole calendar days from the first launch's day to now (0 on the day of the first launch).
    int DaysFromStart() const;
    /// Calendar days since the previous launch (0 at the first launch and on the same day).
    int DaysBetweenStart() const;
    /// The day number of the previous launch, as read before this launch overwrote it.
    int LastDayStart() const { return m_lastDayStartCache; }
    /// Stores `value` under "last_day_start"; leaves LastDayStart() as it was.
    void SetLastDayStart(int value);

    // ---- coins and score ----
    /// The saved coin balance.
    int Coins() const;
    /// Takes `need` coins if the balance has that many: true; otherwise false and nothing changes.
    bool SpendCoins(int need);
    /// Adds `amount` coins to the saved balance (clamped to the integer range).
    void AddCoins(int amount);
    /// A score in memory only; never negative (a negative value is stored as 0).
    int Scores() const { return _scores; }
    void SetScores(int value) { _scores = value < 0 ? 0 : value; }

    // ---- stored profile flags and counters (default 0 / false) ----
    bool VipStatus() const;
    void SetVipStatus(bool value);
    int adCounter() const;
    void SetAdCounter(int value);
    bool adsRemoved() const;
    void SetAdsRemoved(bool value);
    bool muteSFX() const;
    void SetMuteSFX(bool value);
    bool muteVibro() const;
    void SetMuteVibro(bool value);
    int RewardedCount() const;
    void SetRewardedCount(int value);
    /// Tutorial state, 0 = not passed (an integer, not a flag).
    int IsTutorialPassed() const;
    void SetIsTutorialPassed(int value);

    // ---- timers ----
    /// The timer `name` runs out `seconds` (may be 0 or negative) from now; stored at once.
    void SetTimer(std::string_view name, int seconds);
    /// Seconds until the timer runs out: positive while it runs, 0 or negative once it has run
    /// out. A timer never set reads as running out now (0 down to just above -1).
    float GetTimer(std::string_view name) const;
    bool HasTimer(std::string_view name) const;

    // ---- temporary values (this process only) ----
    void SetTempVar(std::string_view name, std::any value);
    bool HasTempVar(std::string_view name) const;
    /// The value, or an empty std::any when `name` is absent.
    std::any GetTempVar(std::string_view name) const;
    /// The value as an int, or `defaultInt` when absent or empty. A value of another kind is a
    /// caller's mistake: logged as an error, and the default is returned.
    int GetTempVarInt(std::string_view name, int defaultInt) const;
    /// As GetTempVarInt, for a float value.
    float GetTempVarFloat(std::string_view name, float defaultFloat) const;

    // ---- remote configuration (read at the moment of use; defaults when absent) ----
    int GetRemoteInt(std::string_view name, int defaultValue) const;
    float GetRemoteFloat(std::string_view name, float defaultValue) const;
    bool GetRemoteBool(std::string_view name, bool defaultValue) const;
    std::string GetRemoteStr(std::string_view name, std::string_view defaultValue) const;
    /// Whether the remote text under `name` is a comma-separated list with `param` as one of its
    /// elements. One trailing comma is dropped; empty elements count; nothing is trimmed.
    bool HasRemoteArrayParam(std::string_view name, std::string_view param) const;
    bool HasRemoteArrayParam(std::string_view name, int param) const;
    /// True once a fetch of the remote configuration has succeeded in this process.
    bool IsRemoteSettingsUpdated() const;
    /// The remote configuration's completion handler: marks a 200 and logs the outcome.
    void RemoteSettingsCompleted(bool wasUpdatedFromServer, bool settingsChanged, int serverResponse);
    /// Marks the configuration as updated and logs it.
    void RemoteSettingsUpdated();

private:
    Interaction();
    /// The first-launch and day bookkeeping; once per process, from the constructor.
    void GameStart();

    std::map<std::string, std::any, std::less<>> _tempVars;
    int64_t _firstStart = 0;  // local ms, midnight of the first launch's day
    int _scores = 0;
    bool m_isInit = false;
    int m_lastDayStartCache = 0;
};

/// The long-date text of the day containing `localMs`: "Wednesday, 23 December 2026".
std::string FormatLongDate(int64_t localMs);
/// Midnight of a date written by FormatLongDate (or as "2026-12-23"); nullopt for anything else.
std::optional<int64_t> ParseLongDate(std::string_view text);

}  // namespace vx
