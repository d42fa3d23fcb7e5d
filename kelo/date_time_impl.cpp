/*
 * Converts calendar stamps to day numbers and back, and writes them as text. Comparison and
 * stepping back a day both go through the day number, so month lengths and leap years are handled
 * only in the two conversions. Those must stay exact inverses, to the millisecond, for valid
 * dates.
 */
#include "kelo/date_time.h"

#include "kelo/system/platform.h"

#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

namespace kelo {

namespace {

// One day divided by its 86400000 milliseconds; the next constant is half of this and must change
// with it.
constexpr double days_per_ms = 1.1574074074074074e-08;
constexpr double half_ms_in_days = 5.787037037037037e-09;

std::int32_t s16(std::uint16_t field)
{
    // A field of 65535 is read as -1, so a year before 0 survives being stored unsigned.
    return static_cast<std::int16_t>(field);
}

// Two digits at least, as the log lines and file names show them.
std::string three_fields(int a, const std::string& separator, int b, int c, bool pad_first)
{
    char buffer[64];
    // Only the first number may go unpadded: the year 7 prints as "7", while a month 7 prints as
    // "07".
    std::snprintf(buffer, sizeof(buffer), pad_first ? "%02d%s%02d%s%02d" : "%d%s%02d%s%02d", a, separator.c_str(), b,
                  separator.c_str(), c);
    // The record's texts hold at most 15 characters.
    return std::string(buffer).substr(0, 15);
}

}  // namespace

date_time::date_time(std::uint16_t year_, std::uint16_t month_, std::uint16_t day_, std::uint16_t day_of_week_,
                     std::uint16_t hour_, std::uint16_t minute_, std::uint16_t second_, std::uint16_t millisecond_)
    : year(year_), month(month_), day(day_), day_of_week(day_of_week_), hour(hour_), minute(minute_),
      second(second_), millisecond(millisecond_)
{
}

date_time date_time::now()
{
    const platform::local_time t = platform::get_local_time();
    return date_time(t.year, t.month, t.day, t.day_of_week, t.hour, t.minute, t.second, t.millisecond);
}

std::string date_time::get_date_string() const
{
    return three_fields(s16(year), date_separator, s16(month), s16(day), false);
}

std::string date_time::get_time_string() const
{
    return three_fields(s16(hour), time_separator, s16(minute), s16(second), true);
}

double date_time::get_day_number() const
{
    // Fliegel and Van Flandern; integer divisions truncate toward zero.
    const std::int64_t y = s16(year);
    const std::int64_t m = s16(month);
    const std::int64_t d = s16(day);
    // This is -1 for January and February and 0 for later months, so those two count as months 11
    // and 12 of the year before and the leap day falls at a year's end.
    const std::int64_t a = (m - 14) / 12;
    // For 2000/01/01 the sum is 1 - 32075 + 2483334 + 336 - 51 = 2451545. Midnight falls on the
    // whole number, and noon adds 0.5.
    const std::int64_t jd = d - 32075 + 1461 * (y + 4800 + a) / 4 + 367 * (m - 2 - 12 * a) / 12 -
                            3 * ((y + 4900 + a) / 100) / 4;
    const std::int64_t ms =
        (static_cast<std::int64_t>(s16(minute)) * 60 + s16(hour) * 3600 + s16(second)) * 1000 + s16(millisecond);
    return static_cast<double>(jd) + static_cast<double>(ms) * days_per_ms;
}

date_time date_time::from_day_number(double day_number)
{
    // Rounded to the nearest millisecond before it is cut into fields.
    const double value = day_number + half_ms_in_days;
    const auto j = static_cast<std::int64_t>(std::floor(value));

    // Richards' inverse.
    const std::int64_t f = j + 1401 + (((4 * j + 274277) / 146097) * 3) / 4 - 38;
    const std::int64_t e = 4 * f + 3;
    const std::int64_t g = (e % 1461) / 4;
    const std::int64_t h = 5 * g + 2;
    // Day 2451545 gives f 2452959, e 9811839, g 306 and h 1532, hence day 1 and month 1.
    const std::int64_t d = (h % 153) / 5 + 1;
    const std::int64_t m = ((h / 153 + 2) % 12) + 1;
    // The last term adds 1 for January and February only, undoing the March-based year: 6715 -
    // 4716 + 1 = 2000.
    const std::int64_t y = e / 1461 - 4716 + (14 - m) / 12;

    // Near such day numbers a double moves in steps of about 0.04 ms, so without the added half
    // millisecond a whole second could be cut to the one before, with 999 ms.
    double ms = (value - static_cast<double>(j)) * 86400000.0;
    const double hours = std::floor(ms * 2.7777777777777776e-07);
    ms -= hours * 3600000.0;
    const double minutes = std::floor(ms * 1.6666666666666667e-05);
    ms -= minutes * 60000.0;
    const double seconds = std::floor(ms * 0.001);
    ms -= seconds * 1000.0;

    return date_time(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d), 0,
                     static_cast<std::uint16_t>(hours), static_cast<std::uint16_t>(minutes),
                     static_cast<std::uint16_t>(seconds), static_cast<std::uint16_t>(std::floor(ms)));
}

date_time date_time::previous_day() const
{
    // 2026/03/01 becomes 2026/02/28. The result is a new stamp, so it has the default separators.
    return from_day_number(get_day_number() - 1.0);
}

std::ostream& operator<<(std::ostream& stream, const date_time& v)
{
    // The day of week stands before the day, and the reader below must keep the same order.
    // Separators are not written, so a stamp read back keeps those it already had.
    return stream << v.year << ' ' << v.month << ' ' << v.day_of_week << ' ' << v.day << ' ' << v.hour << ' '
                  << v.minute << ' ' << v.second << ' ' << v.millisecond;
}

std::istream& operator>>(std::istream& stream, date_time& v)
{
    return stream >> v.year >> v.month >> v.day_of_week >> v.day >> v.hour >> v.minute >> v.second >> v.millisecond;
}

}  // namespace kelo
