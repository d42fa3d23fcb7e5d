/*
 * Tests the date and time value: stepping back a day, ordering, text forms, streaming and the
 * current time. In the constructor the day of the week comes fourth, between day and hour, which
 * matters when reading the cases.
 */
#include "kelo/date_time.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using kelo::date_time;

// The milliseconds are not padded, so 4 shows as ".4". The day of the week is left out and needs
// its own check.
std::string stamp(const date_time& d)
{
    return d.get_date_string() + " " + d.get_time_string() + "." + std::to_string(d.millisecond);
}

TEST(date_time, previous_day_across_month_leap_and_year_boundaries)
{
    struct case_ {
        date_time in;
        const char* out;
    };
    // 2000 is a leap year because 400 divides it; 1900 is not, as 100 divides it but 400 does not.
    const case_ cases[] = {
        {date_time(2024, 3, 1, 5, 12, 30, 0, 250), "2024/02/29 12:30:00.250"},
        {date_time(2023, 3, 1, 3, 0, 0, 0, 0), "2023/02/28 00:00:00.0"},
        {date_time(2023, 1, 1, 0, 23, 59, 59, 999), "2022/12/31 23:59:59.999"},
        {date_time(2000, 3, 1, 3, 6, 5, 9, 120), "2000/02/29 06:05:09.120"},
        {date_time(1900, 3, 1, 4, 1, 2, 3, 4), "1900/02/28 01:02:03.4"},
        {date_time(2026, 12, 13, 0, 13, 24, 46, 1), "2026/12/12 13:24:46.1"},
    };
    for (const auto& c : cases) {
        const date_time previous = c.in.previous_day();
        EXPECT_EQ(stamp(previous), c.out);
        // The weekday is not stepped back with the date but becomes 0, even where the input has 5.
        EXPECT_EQ(previous.day_of_week, 0);
        EXPECT_TRUE(previous < c.in);
    }
}

TEST(date_time, ordering_ignores_day_of_week_and_separators)
{
    date_time a(2026, 12, 12, 6, 6, 5, 9, 120);
    date_time b(2026, 12, 12, 2, 6, 5, 9, 120);
    b.date_separator = "-";
    // Neither is less than the other, so the two count as equivalent although their weekdays and
    // separators differ.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    const date_time later(2026, 12, 12, 6, 6, 5, 9, 121);
    EXPECT_TRUE(a < later);
}

TEST(date_time, texts_pad_and_use_the_separators)
{
    date_time d(2026, 12, 12, 6, 6, 5, 9, 120);
    EXPECT_EQ(d.get_date_string(), "2026/12/12");
    EXPECT_EQ(d.get_time_string(), "06:05:09");
    date_time early(2026, 3, 7, 6, 9, 5, 0, 0);
    early.date_separator = "-";
    EXPECT_EQ(early.get_date_string(), "2026-03-07");
    EXPECT_EQ(early.get_time_string(), "09:05:00");
    const date_time blank;
    // The year is written without padding, while month and day get two digits.
    EXPECT_EQ(blank.get_date_string(), "1/01/01");
    EXPECT_EQ(blank.get_time_string(), "00:00:00");
}

TEST(date_time, stream_form_puts_day_of_week_before_day_and_reads_back)
{
    const date_time d(2026, 12, 12, 6, 6, 5, 9, 120);
    std::ostringstream out;
    out << d;
    // After year and month comes the weekday 6, then the day 12; the next 6 is the hour. The
    // reader must use the same order.
    EXPECT_EQ(out.str(), "2026 12 6 12 6 5 9 120");

    std::istringstream in(out.str());
    date_time back;
    in >> back;
    EXPECT_EQ(stamp(back), stamp(d));
    EXPECT_EQ(back.day_of_week, 6);
}

TEST(date_time, now_is_a_plausible_local_date)
{
    const date_time d = date_time::now();
    EXPECT_GE(d.year, 2020);
    EXPECT_GE(d.month, 1);
    EXPECT_LE(d.month, 12);
    // No upper bound is set for the day, and a clock set before 2020 makes this test fail.
    EXPECT_LE(d.day_of_week, 6);
    EXPECT_LE(d.millisecond, 999);
}

}  // namespace
