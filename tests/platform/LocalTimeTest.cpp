/*
 * Checks the conversions between local calendar time, day numbers counted from 1970-01-01,
 * millisecond counts and ISO-style text. Fixed dates pin the day numbers, and a sweep over 400
 * years then shows that both directions agree. The text tests build on the same conversions: what
 * is formatted must parse back to the same count, and text in another form must give no value.
 * Times before 1970 recur throughout, because negative counts have to round down, not towards
 * zero.
 */
#include "platform/LocalTime.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(LocalTimeTest, KnownDatesMapToTheirDayNumbers) {
    struct Case {
        int year, month, day;
        int64_t days;
    };
    // The rows sit at the edges of the rules: 2000 has a 29 February, so 1 March is one day later
    // (11016, 11017), and the days before 1970 are negative.
    const Case cases[] = {
        {1970, 1, 1, 0},      {1969, 12, 31, -1},    {2000, 2, 29, 11016},  {2000, 3, 1, 11017},
        {1900, 3, 1, -25508}, {2024, 12, 31, 20088}, {2026, 12, 23, 20810}, {1600, 1, 1, -135140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.days);
        LocalDateTime back = FromLocalMs(c.days * c_msPerDay);
        EXPECT_EQ(back.year, c.year);
        EXPECT_EQ(back.month, c.month);
        EXPECT_EQ(back.day, c.day);
    }
}

TEST(LocalTimeTest, EveryDayOfFourCenturiesRoundTrips) {
    // 1900-01-01 to 2299-12-31 covers the leap rules for 100 and 400.
    for (int64_t day = DaysFromCivil(1900, 1, 1); day <= DaysFromCivil(2299, 12, 31); ++day) {
        // Noon keeps the time away from the day's edges, so an hour lost or gained on the way
        // shows up as a wrong hour, not as a wrong date.
        LocalDateTime t = FromLocalMs(day * c_msPerDay + 12 * 3'600'000);
        ASSERT_EQ(DaysFromCivil(t.year, t.month, t.day), day);
        ASSERT_EQ(t.hour, 12);
    }
}

TEST(LocalTimeTest, TextRoundTripsToTheMillisecond) {
    // The 25 is milliseconds and must print as ".025"; without the padding it would read as a
    // quarter of a second.
    int64_t ms = ToLocalMs({2026, 12, 23, 23, 50, 7, 25});
    EXPECT_EQ(FormatLocalDateTime(ms), "2026-12-23T23:50:07");
    EXPECT_EQ(FormatLocalDateTime(ms, true), "2026-12-23T23:50:07.025");
    EXPECT_EQ(FormatLocalDate(ms), "2026-12-23");
    EXPECT_EQ(ParseLocalDateTime(FormatLocalDateTime(ms, true)), ms);
    // Before 1970 the millisecond count is negative and must still split into a proper time of day.
    EXPECT_EQ(FormatLocalDateTime(-1, true), "1969-12-31T23:59:59.999");
    EXPECT_EQ(ParseLocalDateTime("1969-12-31T23:59:59.999"), -1);
}

TEST(LocalTimeTest, ParsesTheAcceptedForms) {
    const int64_t midnight = DaysFromCivil(2026, 12, 23) * c_msPerDay;
    struct Case {
        const char* text;
        int64_t expected;
    };
    // 23:50 is 1430 minutes, or 85,800,000 ms after midnight. A fraction is read by its place
    // value, so ".5" is 500 ms, and digits beyond the third are cut off: ".123456789" gives 123.
    const Case cases[] = {
        {"2026-12-23", midnight},
        {"2026-12-23T23:50", midnight + (23 * 60 + 50) * 60'000},
        {"2026-12-23T23:50:00", midnight + (23 * 60 + 50) * 60'000},
        {"2026-12-23T23:50:00.5", midnight + (23 * 60 + 50) * 60'000 + 500},
        {"2026-12-23T23:50:00.123456789", midnight + (23 * 60 + 50) * 60'000 + 123},
        {"2024-02-29T00:00:00", DaysFromCivil(2024, 2, 29) * c_msPerDay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseLocalDateTime(c.text), c.expected);
    }
}

TEST(LocalTimeTest, RefusesEverythingElse) {
    const char* const cases[] = {
        "",
        "2026-12-23T23:50:00Z",  // a zone would need a conversion
        "2026-12-23T23:50:00+01:00",
        "2026-12-23 23:50:00",
        "2026-02-29",  // not a leap year
        "1900-02-29",
        "2026-13-01",
        "2026-00-10",
        "2026-12-32",
        "2026-12-23T24:00:00",
        "2026-12-23T23:60:00",
        "2026-12-23T23:59:60",  // no leap seconds
        "2026-12-23T23:50:00.",
        "2026-12-23T23:50:00.1x",
        "2026-12-23T23",
        "2026-1-23",
        "+026-12-23",
        "Wednesday, 23 December 2026",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseLocalDateTime(text).has_value());
    }
}

TEST(LocalTimeTest, StartOfDayIsTheMidnightBefore) {
    const int64_t midnight = DaysFromCivil(2026, 12, 24) * c_msPerDay;
    EXPECT_EQ(StartOfLocalDay(midnight), midnight);
    EXPECT_EQ(StartOfLocalDay(midnight + c_msPerDay - 1), midnight);
    // One millisecond before midnight belongs to the previous day. For -1 the result is a whole
    // day below zero; a division that rounds towards zero would give 0.
    EXPECT_EQ(StartOfLocalDay(midnight - 1), midnight - c_msPerDay);
    EXPECT_EQ(StartOfLocalDay(-1), -c_msPerDay);
}

}  // namespace
}  // namespace vx
