#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace kelo {

// A calendar stamp in local time. The arithmetic reads the fields as signed
// 16-bit values; day numbers are Julian days plus the fraction of the day.
struct date_time {
    std::uint16_t year = 1;
    std::uint16_t month = 1;
    std::uint16_t day = 1;
    std::uint16_t day_of_week = 0;  // 0 Sunday to 6 Saturday
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;
    std::string date_separator = "/";
    std::string time_separator = ":";

    date_time() = default;
    date_time(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t day_of_week,
              std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t millisecond);

    static date_time now();

    // "2026/03/07" with the date separator.
    std::string get_date_string() const;
    // "09:05:00" with the time separator; no milliseconds.
    std::string get_time_string() const;

    // The same time of day one day earlier; its day of week is 0.
    date_time previous_day() const;

    double get_day_number() const;
    static date_time from_day_number(double day_number);

    // Compares the moments; the day of week and the separators play no part.
    bool operator<(const date_time& other) const { return get_day_number() < other.get_day_number(); }
};

// "year month day_of_week day hour minute second millisecond".
std::ostream& operator<<(std::ostream& stream, const date_time& value);
std::istream& operator>>(std::istream& stream, date_time& value);

}  // namespace kelo
