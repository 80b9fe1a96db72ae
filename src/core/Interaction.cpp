/*
 * Keeps the player's lasting state (launch days, coins, flags, counters and timers) in SaveData,
 * and temporary values in memory. The first call of Instance() builds the object, whose
 * constructor runs GameStart to settle the day count; InitAll is a separate step that runs the
 * service hooks and subscribes to the remote configuration. Days and timers both take the present
 * from TimeNow, so they follow the same clock. Stored flags and counters are read from SaveData at
 * each call, while the first launch date and the previous day count are read once at start.
 */
#include "core/Interaction.h"

#include <array>
#include <climits>
#include <cstdio>
#include <memory>

#include "core/BootHooks.h"
#include "core/CoreToolsConfig.h"
#include "core/SaveData.h"
#include "engine/Log.h"
#include "engine/ProcessStatic.h"
#include "platform/LocalTime.h"
#include "platform/RemoteConfig.h"
#include "platform/Services.h"
#include "platform/SystemDeviceClock.h"
#include "platform/TrustedClock.h"

namespace vx {

namespace {

// Shared ownership lets the remote configuration's handler hold the object weakly and find out
// that it has gone.
ProcessStatic<std::shared_ptr<Interaction>> _instance;
// Whether this process has said once that it runs without a trusted clock.
ProcessStatic<bool> s_warnedNoClock(false);

// The first three form keys in the saved data, so changing one loses touch with what is already
// stored under it. The last names a temporary value and is never saved.
constexpr const char* c_firstStartKey = "first_start_day";
constexpr const char* c_lastDayStartKey = "last_day_start";
constexpr const char* c_timerPrefix = "timer_";
constexpr const char* c_remoteUpdatedVar = "remote_settings_updated";

// The order matters: WeekdayOf gives 0 for Sunday, and a month's index is its number less 1. The
// names are also matched when a stored date is read back, so changing one makes older dates
// unreadable.
constexpr std::array<std::string_view, 7> c_weekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                        "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> c_months = {"January",   "February", "March",    "April",
                                                       "May",       "June",     "July",     "August",
                                                       "September", "October",  "November", "December"};

std::string TimerKey(std::string_view name) {
    return std::string(c_timerPrefix) + std::string(name);
}

int WeekdayOf(int64_t localMs) {
    int64_t days = StartOfLocalDay(localMs) / c_msPerDay;  // 1970-01-01 was a Thursday
    // Day 0 gives 4, Thursday. The second modulo keeps dates before 1970 in range: for day -5, (-5
    // + 4) % 7 is -1, and adding 7 gives 6, Saturday.
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

}  // namespace

// ---- long dates ----------------------------------------------------------------------------------

std::string FormatLongDate(int64_t localMs) {
    LocalDateTime t = FromLocalMs(localMs);
    return std::string(c_weekdays[static_cast<size_t>(WeekdayOf(localMs))]) + ", " + std::to_string(t.day) +
           " " + std::string(c_months[static_cast<size_t>(t.month - 1)]) + " " + std::to_string(t.year);
}

// Accepts a plain 10-character date or the form FormatLongDate writes, and answers nullopt for
// anything else. "Thursday, 1 January 1970" splits into weekday, day 1, month 1 and year 1970, is
// rebuilt as "1970-01-01" and then goes through the same parser as a plain date.
std::optional<int64_t> ParseLongDate(std::string_view text) {
    if (auto iso = ParseLocalDateTime(text); iso && text.size() == 10) return *iso;

    // "<weekday>, <day> <month> <year>"; the weekday must be the date's own.
    size_t comma = text.find(", ");
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view weekday = text.substr(0, comma);
    std::string_view rest = text.substr(comma + 2);

    size_t space = rest.find(' ');
    // The day must have one or two characters, which also keeps the sum below from overflowing.
    if (space == std::string_view::npos || space == 0 || space > 2) return std::nullopt;
    int day = 0;
    for (char c : rest.substr(0, space)) {
        if (c < '0' || c > '9') return std::nullopt;
        day = day * 10 + (c - '0');
    }
    rest = rest.substr(space + 1);
    space = rest.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    std::string_view monthName = rest.substr(0, space);
    std::string_view yearText = rest.substr(space + 1);
    int month = 0;
    for (size_t i = 0; i < c_months.size(); ++i)
        if (c_months[i] == monthName) month = static_cast<int>(i) + 1;
    if (month == 0 || yearText.size() != 4) return std::nullopt;

    char iso[32];
    // yearText is a view into the middle of a larger text with no terminator of its own, so the
    // precision in %.4s is what stops the read after the four characters checked above.
    std::snprintf(iso, sizeof iso, "%.4s-%02d-%02d", yearText.data(), month, day);
    std::optional<int64_t> date = ParseLocalDateTime(iso);
    // Catches a text whose parts are each well formed but do not belong together, such as "Friday,
    // 1 January 1970".
    if (!date || c_weekdays[static_cast<size_t>(WeekdayOf(*date))] != weekday) return std::nullopt;
    return date;
}

// ---- instance and start-up -----------------------------------------------------------------------

Interaction& Interaction::Instance() {
    // The slot stays empty while the constructor runs, so nothing called from GameStart may use
    // Instance(): it would begin another construction.
    if (!*_instance) {
        // Constructed in full (GameStart included) before it is published.
        std::shared_ptr<Interaction> created(new Interaction());
        *_instance = std::move(created);
    }
    return **_instance;
}

Interaction::Interaction() {
    GameStart();
}

// The order counts: _firstStart must be settled before DaysFromStart can be used, and the previous
// day count must be cached before it is overwritten.
void Interaction::GameStart() {
    if (!SaveData::HasParam(c_firstStartKey)) {
        _firstStart = TimeNow();
        SaveData::SetParam(c_firstStartKey, FormatLongDate(_firstStart));
    }
    std::string stored = SaveData::GetParamStr(c_firstStartKey, "");
    // Reading the date back even on the first launch drops the time of day, so days are counted
    // from midnight. After a first launch on Monday at 15:00, Tuesday at 09:00 is 33 hours from
    // midnight and counts as day 1; from 15:00 it would be 18 hours and still day 0.
    if (std::optional<int64_t> date = ParseLongDate(stored)) {
        _firstStart = *date;
    } else {
        // The unreadable text is left in the profile, so the fallback to today applies again at
        // the next start. If there is no entry at all, the fallback is silent.
        if (SaveData::HasParam(c_firstStartKey)) {
            Debug::LogWarning("Player profile: the first launch date \"" + stored +
                              "\" cannot be read; counting days from today in this session");
        }
        _firstStart = StartOfLocalDay(TimeNow());
    }
    m_lastDayStartCache = SaveData::GetParamInt(c_lastDayStartKey, 0);
    SetLastDayStart(DaysFromStart());
}

// Answers whether the work had been done before: false from the call that does it, true from later
// ones.
bool Interaction::InitAll() {
    if (m_isInit) return true;
    CoreToolsConfig::ReportMalformedIdentifiers();
    BootHooks::Run(BootHooks::adsInit, "The advert manager (ADs.Init)");
    BootHooks::Run(BootHooks::analyticsInitialize, "The mobile analytics service (Analytics.Initialize)");
    BootHooks::Run(BootHooks::socialInit, "The social SDK (FBMan.InitFB)");
    // Without the service nothing is subscribed, yet m_isInit is still set, so a later call does
    // not make up for it.
    if (RemoteConfig* remote = Services::Get<RemoteConfig>()) {
        // The service may outlive this process's profile (tests reuse one), so the handler holds
        // the profile weakly.
        std::weak_ptr<Interaction> self = *_instance;
        remote->Subscribe([self](bool wasUpdatedFromServer, bool settingsChanged, int httpStatus) {
            if (auto profile = self.lock())
                profile->RemoteSettingsCompleted(wasUpdatedFromServer, settingsChanged, httpStatus);
        });
    }
    m_isInit = true;
    return false;
}

// ---- time and days -------------------------------------------------------------------------------

int64_t Interaction::TimeNow() const {
    // The trusted clock is looked up at each call, so one that is registered later is used from
    // then on. The fallback warning appears once per process.
    if (const TrustedClock* clock = Services::Get<TrustedClock>()) return clock->Now();
    if (!*s_warnedNoClock) {
        *s_warnedNoClock = true;
        Debug::LogWarning(
            "Player profile: no trusted clock in this run; days and timers follow the device clock");
    }
    static const SystemDeviceClock device;
    return device.WallLocalMs();
}

int Interaction::DaysFromStart() const {
    // Integer division truncates towards zero, as the day count asks.
    return static_cast<int>((TimeNow() - _firstStart) / c_msPerDay);
}

// Days between the previous start and now: with 3 stored last time and 5 today the answer is 2. It
// relies on the cached value, since GameStart has already overwritten the stored one.
int Interaction::DaysBetweenStart() const {
    return DaysFromStart() - m_lastDayStartCache;
}

void Interaction::SetLastDayStart(int value) {
    SaveData::SetParam(c_lastDayStartKey, value);
}

// ---- coins -----------------------------------------------------------------------------------------

int Interaction::Coins() const {
    return SaveData::Coins();
}

bool Interaction::SpendCoins(int need) {
    int balance = SaveData::Coins();
    // A balance equal to `need` is enough and goes to 0; a smaller one is left untouched.
    if (balance < need) return false;
    SaveData::SetCoins(static_cast<int>(static_cast<int64_t>(balance) - need));
    return true;
}

void Interaction::AddCoins(int amount) {
    // Summed in 64 bits and then clamped: 2147483600 plus 100 is stored as 2147483647 instead of
    // wrapping to a negative balance. A negative amount lowers the balance without a check that it
    // is covered.
    int64_t sum = static_cast<int64_t>(SaveData::Coins()) + amount;
    if (sum > INT_MAX) sum = INT_MAX;
    if (sum < INT_MIN) sum = INT_MIN;
    SaveData::SetCoins(static_cast<int>(sum));
}

// ---- stored flags and counters ---------------------------------------------------------------------

bool Interaction::VipStatus() const {
    // Flags are stored as the integers 0 and 1; a missing entry reads as false and any non-zero
    // value as true.
    return SaveData::GetParamInt("vip_status", 0) != 0;
}
void Interaction::SetVipStatus(bool value) {
    SaveData::SetParam("vip_status", value ? 1 : 0);
}
int Interaction::adCounter() const {
    return SaveData::GetParamInt("ad_counter", 0);
}
void Interaction::SetAdCounter(int value) {
    SaveData::SetParam("ad_counter", value);
}
bool Interaction::adsRemoved() const {
    return SaveData::GetParamInt("ads_removed", 0) != 0;
}
void Interaction::SetAdsRemoved(bool value) {
    SaveData::SetParam("ads_removed", value ? 1 : 0);
}
bool Interaction::muteSFX() const {
    return SaveData::GetParamInt("sfx_mute", 0) != 0;
}
void Interaction::SetMuteSFX(bool value) {
    SaveData::SetParam("sfx_mute", value ? 1 : 0);
}
bool Interaction::muteVibro() const {
    return SaveData::GetParamInt("vibro_mute", 0) != 0;
}
void Interaction::SetMuteVibro(bool value) {
    SaveData::SetParam("vibro_mute", value ? 1 : 0);
}
int Interaction::RewardedCount() const {
    return SaveData::GetParamInt("rewarded_counter", 0);
}
void Interaction::SetRewardedCount(int value) {
    SaveData::SetParam("rewarded_counter", value);
}
int Interaction::IsTutorialPassed() const {
    // Handed out as the stored integer, not reduced to true or false like the flags above.
    return SaveData::GetParamInt("isTutorialPassed", 0);
}
void Interaction::SetIsTutorialPassed(int value) {
    SaveData::SetParam("isTutorialPassed", value);
}

// ---- timers ------------------------------------------------------------------------------------------

void Interaction::SetTimer(std::string_view name, int seconds) {
    // Stores the moment of expiry rather than a remaining time, so the timer also runs while the
    // game is closed. The cast comes before the multiplication because more than 2147483 seconds,
    // about 24.8 days, would overflow an int in milliseconds.
    int64_t deadline = TimeNow() + static_cast<int64_t>(seconds) * 1000;
    SaveData::SetParam(TimerKey(name), FormatLocalDateTime(deadline));
}

// Returns the seconds left, negative once the deadline has passed: a timer of 90 gives about 60
// after 30 seconds and about -10 after 100. A timer that was never set takes the present as its
// deadline and so reads as run out; HasTimer tells the two cases apart.
float Interaction::GetTimer(std::string_view name) const {
    int64_t now = TimeNow();
    std::string nowText = FormatLocalDateTime(now);
    std::string stored = SaveData::GetParamStr(TimerKey(name), nowText);
    std::optional<int64_t> deadline = ParseLocalDateTime(stored);
    if (!deadline) {
        Debug::LogWarning("Player profile: timer \"" + std::string(name) + "\" holds an unreadable time \"" +
                          stored + "\"; it counts as run out");
        // Takes the same path through the text as a timer that was never set, so both cases give
        // the same result.
        deadline = ParseLocalDateTime(nowText);
    }
    return static_cast<float>(static_cast<double>(*deadline - now) / 1000.0);
}

bool Interaction::HasTimer(std::string_view name) const {
    return SaveData::HasParam(TimerKey(name));
}

// ---- temporary values ----------------------------------------------------------------------------

void Interaction::SetTempVar(std::string_view name, std::any value) {
    // An existing value is replaced even if its type differs.
    _tempVars.insert_or_assign(std::string(name), std::move(value));
}

bool Interaction::HasTempVar(std::string_view name) const {
    // A name that holds an empty value counts as present here, whereas the typed getters below
    // return their default for it.
    return _tempVars.find(name) != _tempVars.end();
}

std::any Interaction::GetTempVar(std::string_view name) const {
    auto it = _tempVars.find(name);
    return it == _tempVars.end() ? std::any() : it->second;
}

int Interaction::GetTempVarInt(std::string_view name, int defaultInt) const {
    auto it = _tempVars.find(name);
    if (it == _tempVars.end() || !it->second.has_value()) return defaultInt;
    // The pointer form of any_cast gives null on a wrong type instead of throwing. The type must
    // match exactly: a stored 2.0f is not converted but logged, and the default is returned.
    if (const int* value = std::any_cast<int>(&it->second)) return *value;
    Debug::LogError("Player profile: the temporary value \"" + std::string(name) +
                    "\" is not an integer; reading it as " + std::to_string(defaultInt));
    return defaultInt;
}

float Interaction::GetTempVarFloat(std::string_view name, float defaultFloat) const {
    auto it = _tempVars.find(name);
    if (it == _tempVars.end() || !it->second.has_value()) return defaultFloat;
    // As exact as the integer getter: a stored int 1 is not read as 1.0f.
    if (const float* value = std::any_cast<float>(&it->second)) return *value;
    Debug::LogError("Player profile: the temporary value \"" + std::string(name) +
                    "\" is not a float; reading it as " + std::to_string(defaultFloat));
    return defaultFloat;
}

// ---- remote configuration ------------------------------------------------------------------------

int Interaction::GetRemoteInt(std::string_view name, int defaultValue) const {
    const RemoteConfig* remote = Services::Get<RemoteConfig>();
    return remote ? remote->GetInt(name, defaultValue) : defaultValue;
}

float Interaction::GetRemoteFloat(std::string_view name, float defaultValue) const {
    const RemoteConfig* remote = Services::Get<RemoteConfig>();
    return remote ? remote->GetFloat(name, defaultValue) : defaultValue;
}

bool Interaction::GetRemoteBool(std::string_view name, bool defaultValue) const {
    const RemoteConfig* remote = Services::Get<RemoteConfig>();
    return remote ? remote->GetBool(name, defaultValue) : defaultValue;
}

std::string Interaction::GetRemoteStr(std::string_view name, std::string_view defaultValue) const {
    const RemoteConfig* remote = Services::Get<RemoteConfig>();
    return remote ? remote->GetString(name, defaultValue) : std::string(defaultValue);
}

// Looks for `param` as a whole item of a comma-separated list. "3,7,12," loses its final comma and
// is compared as "3", "7" and "12", so "7" is found but "1" is not. Spaces are not trimmed, and an
// empty text answers false.
bool Interaction::HasRemoteArrayParam(std::string_view name, std::string_view param) const {
    std::string text = GetRemoteStr(name, "");
    if (text.empty()) return false;
    if (text.back() == ',') text.pop_back();
    std::string_view rest = text;
    for (;;) {
        size_t comma = rest.find(',');
        // When no comma is left, `comma` is npos and substr takes the whole remainder, so the last
        // item is compared before the loop gives up.
        if (rest.substr(0, comma) == param) return true;
        if (comma == std::string_view::npos) return false;
        rest.remove_prefix(comma + 1);
    }
}

bool Interaction::HasRemoteArrayParam(std::string_view name, int param) const {
    // Compared as decimal text, so 7 does not match an item written "07".
    return HasRemoteArrayParam(name, std::to_string(param));
}

bool Interaction::IsRemoteSettingsUpdated() const {
    auto it = _tempVars.find(c_remoteUpdatedVar);
    if (it == _tempVars.end()) return false;
    // Reads the map directly instead of through GetTempVarInt, so a value of another type answers
    // false without an error line.
    const int* value = std::any_cast<int>(&it->second);
    return value && *value != 0;
}

void Interaction::RemoteSettingsCompleted(bool wasUpdatedFromServer, bool settingsChanged,
                                          int serverResponse) {
    // Set only on HTTP status 200 and not cleared on any other, so a later failed fetch does not
    // undo an earlier success.
    if (serverResponse == 200) SetTempVar(c_remoteUpdatedVar, 1);
    Debug::Log(std::string("REMOTE UPDATE / UPLOADED = ") + (serverResponse == 200 ? "TRUE" : "FALSE") +
               " / CHANGED =  " + (settingsChanged ? "TRUE" : "FALSE") +
               " / UPDATED = " + (wasUpdatedFromServer ? "True" : "False"));
}

// Sets the same flag as a completed fetch, but without looking at a status.
void Interaction::RemoteSettingsUpdated() {
    SetTempVar(c_remoteUpdatedVar, 1);
    Debug::Log("RemoteSettingsUpdated ++ !! --");
    Debug::Log(">>> " + std::to_string(GetRemoteInt("inapp_rate_level_ios", -1)));
}

}  // namespace vx
