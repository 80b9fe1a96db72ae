/*
 * Converts between local milliseconds, broken-down fields and ISO 8601 text, with integer
 * arithmetic on the calendar. Parsing fills the fields, checks their ranges and hands them to
 * ToLocalMs; formatting runs the other way, through FromLocalMs. Both directions rest on the same
 * count of days in 400-year eras, so a change to one formula needs the matching change in its
 * inverse. The UTC offset query is the one place that asks the C library about time zones.
 */
#include "platform/LocalTime.h"

#include <cstdio>
#include <ctime>

namespace vx {

namespace {

// Rounds toward negative infinity, where C++ division rounds toward zero. Times before 1970 need
// this: -1 ms is day -1 with 86 399 999 ms left over (23:59:59.999), not day 0 with a negative
// rest.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1..12, as it indexes the table; the parser checks it first.
int DaysInMonth(int year, int month) {
    static constexpr int c_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : c_days[month - 1];
}

/// Reads exactly `count` decimal digits at `pos`, advancing it.
bool ReadDigits(std::string_view text, size_t& pos, int count, int& value) {
    // Checking the length up front keeps the loop's reads inside the text. On failure `pos` stays
    // put, though `value` may already have changed.
    if (pos + static_cast<size_t>(count) > text.size()) return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        char c = text[pos + static_cast<size_t>(i)];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += static_cast<size_t>(count);
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

// Howard Hinnant's days-from-civil: eras of 400 years, March-based years so the leap day is last.
int64_t DaysFromCivil(int year, int month, int day) {
    int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    int64_t era = FloorDiv(y, 400);
    int64_t yearOfEra = y - era * 400;
    int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;
    // Days before the month, counted from March: April (1) gives 155 / 5 = 31, May (2) gives 308 /
    // 5 = 61.
    int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146 097 days. For 1970-01-01, era 4 and day 135 080 of it make 719 468, so the
    // result is 0.
    return era * 146097 + dayOfEra - 719468;
}

int64_t ToLocalMs(const LocalDateTime& t) {
    int64_t days = DaysFromCivil(t.year, t.month, t.day);
    int64_t seconds = static_cast<int64_t>(t.hour) * 3600 + t.minute * 60 + t.second;
    return days * c_msPerDay + seconds * 1000 + t.millisecond;
}

LocalDateTime FromLocalMs(int64_t localMs) {
    int64_t days = FloorDiv(localMs, c_msPerDay);
    int64_t msOfDay = localMs - days * c_msPerDay;

    int64_t z = days + 719468;
    int64_t era = FloorDiv(z, 146097);
    int64_t dayOfEra = z - era * 146097;
    // The corrections take out leap days before dividing by 365. The last one matters on day 146
    // 096, the era's final day: without it the year would be 400 instead of 399.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula: day 30 gives 152 / 153 = 0 (March), day 31 gives 157 / 153 = 1
    // (April).
    int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;

    LocalDateTime t;
    t.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    t.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // Needs `t.month` already set: January and February belong to the next calendar year.
    t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    t.hour = static_cast<int>(msOfDay / 3'600'000);
    t.minute = static_cast<int>(msOfDay / 60'000 % 60);
    t.second = static_cast<int>(msOfDay / 1000 % 60);
    t.millisecond = static_cast<int>(msOfDay % 1000);
    return t;
}

int64_t StartOfLocalDay(int64_t localMs) {
    return FloorDiv(localMs, c_msPerDay) * c_msPerDay;
}

std::optional<int64_t> ParseLocalDateTime(std::string_view text) {
    LocalDateTime t;
    size_t pos = 0;
    if (!ReadDigits(text, pos, 4, t.year) || !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, t.month) ||
        !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, t.day)) {
        return std::nullopt;
    }
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return std::nullopt;
    if (pos == text.size()) return ToLocalMs(t);

    if (!Expect(text, pos, 'T') || !ReadDigits(text, pos, 2, t.hour) || !Expect(text, pos, ':') ||
        !ReadDigits(text, pos, 2, t.minute)) {
        return std::nullopt;
    }
    // Seconds may be absent, but whatever follows the minutes must start with them, which is how a
    // zone suffix gets refused here.
    if (pos < text.size() && !(Expect(text, pos, ':') && ReadDigits(text, pos, 2, t.second))) {
        return std::nullopt;
    }
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    if (pos < text.size()) {
        if (!Expect(text, pos, '.') || pos == text.size()) return std::nullopt;
        int scale = 100;
        for (; pos < text.size(); ++pos) {
            char c = text[pos];
            if (c < '0' || c > '9') return std::nullopt;
            // ".25" adds 200 and then 50. After three digits the scale is 0, so later digits add
            // nothing but must still be digits.
            t.millisecond += (c - '0') * scale;
            scale /= 10;
        }
    }
    return ToLocalMs(t);
}

std::string FormatLocalDateTime(int64_t localMs, bool withMilliseconds) {
    LocalDateTime t = FromLocalMs(localMs);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    std::string result = text;
    if (withMilliseconds) {
        std::snprintf(text, sizeof text, ".%03d", t.millisecond);
        result += text;
    }
    return result;
}

std::string FormatLocalDate(int64_t localMs) {
    LocalDateTime t = FromLocalMs(localMs);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

int64_t MachineUtcOffsetAt(int64_t localMs) {
    const LocalDateTime local = FromLocalMs(localMs);
    std::tm broken{};
    broken.tm_year = local.year - 1900;
    broken.tm_mon = local.month - 1;
    broken.tm_mday = local.day;
    broken.tm_hour = local.hour;
    broken.tm_min = local.minute;
    broken.tm_sec = local.second;
    broken.tm_isdst = -1;  // the zone's rules decide
    const std::time_t utc = std::mktime(&broken);
    // -1 is how mktime reports failure.
    if (utc == static_cast<std::time_t>(-1)) return 0;
    // mktime filled in `tm_gmtoff`, in seconds east of UTC: 3600 becomes 3 600 000 ms.
    return static_cast<int64_t>(broken.tm_gmtoff) * 1000;
}

}  // namespace vx
