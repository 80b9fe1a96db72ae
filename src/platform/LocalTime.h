#pragma once
// Local civil date and time as one number: milliseconds since 1970-01-01T00:00:00 of the LOCAL
// calendar, counted as if the local clock were UTC (no time zone, no daylight saving). A calendar
// day is then always exactly 86 400 000 ms, so "days since the first launch" and timers need no
// time-zone code, and a stored text reads back to the same value on any device and locale.
//
// The text form is ISO 8601 without a zone: "2026-12-23T23:50:00", optionally with a fraction of
// a second ("2026-12-23T23:50:00.250"; digits beyond milliseconds are dropped). Parsing also takes
// "2026-12-23T23:50" (seconds 0) and the date alone "2026-12-23" (midnight). A zone suffix ("Z",
// "+01:00") is refused: a zone would need a conversion this clock deliberately does not make.
// Years 0000 to 9999 only.
//
// Pure functions, any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

/// Milliseconds in one calendar day.
inline constexpr int64_t c_msPerDay = 86'400'000;

/// A broken-down local date and time.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  ///< 1..12
    int day = 1;    ///< 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

/// Days since 1970-01-01 of a proleptic Gregorian date (negative before 1970).
int64_t DaysFromCivil(int year, int month, int day);

/// The local milliseconds of a broken-down date and time (fields are not range-checked).
int64_t ToLocalMs(const LocalDateTime& dateTime);

/// The broken-down form of local milliseconds.
LocalDateTime FromLocalMs(int64_t localMs);

/// Local milliseconds at midnight starting the day that contains `localMs`.
int64_t StartOfLocalDay(int64_t localMs);

/// Parses the text forms above; nullopt for anything else, including impossible dates
/// ("2026-02-30"), hours past 23 and leap seconds.
std::optional<int64_t> ParseLocalDateTime(std::string_view text);

/// "YYYY-MM-DDTHH:MM:SS", with ".mmm" appended when `withMilliseconds`.
std::string FormatLocalDateTime(int64_t localMs, bool withMilliseconds = false);

/// "YYYY-MM-DD".
std::string FormatLocalDate(int64_t localMs);

/// The machine's time zone's offset (local minus UTC, in milliseconds) at the local time
/// `localMs`, as the C library's time zone data (TZ) gives it; 0 where it cannot tell.
int64_t MachineUtcOffsetAt(int64_t localMs);

}  // namespace vx
