/*
 * Builds a crash report's file name from a moment in UTC, without allocating until the final
 * std::string wrapper. The seconds are split into days and a time of day, the days become a
 * calendar date, and the pieces go through a bounded writer into the caller's buffer.
 */
#include "kelo/system/crash_report.h"

namespace kelo {

namespace detail {

namespace {

struct civil_date {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's
// civil_from_days): plain arithmetic, safe inside a signal handler.
civil_date civil_from_days(std::int64_t days)
{
    // Moves day 0 to 0000-03-01, so that the leap day ends its year; 146097 days make one 400-year
    // era. Day 20152 becomes 739620: era 5, day_of_era 9135, year_of_era 25, day_of_year 4, hence
    // 5 March 2025.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto day_of_era = static_cast<unsigned>(days - era * 146097);
    const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const unsigned shifted_month = (5 * day_of_year + 2) / 153;
    const unsigned day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    const unsigned month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

// Cuts off text that does not fit. The terminator is written only by the destructor, and size must
// not be 0, or size_ - 1 wraps round.
class bounded_text {
public:
    bounded_text(char* out, std::size_t size) : out_(out), size_(size) {}
    ~bounded_text() { out_[length_ < size_ ? length_ : size_ - 1] = '\0'; }

    void append(const char* text)
    {
        while (*text)
            put(*text++);
    }
    void append(std::int64_t value)
    {
        if (value < 0) {
            put('-');
            value = -value;
        }
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (count > 0)
            put(digits[--count]);
    }

private:
    void put(char c)
    {
        if (length_ + 1 < size_)
            out_[length_++] = c;
    }

    char* out_;
    std::size_t size_;
    std::size_t length_ = 0;
};

}  // namespace

void format_crash_report_file_name(std::int64_t unix_seconds, char* out, std::size_t size)
{
    if (size == 0)
        return;
    std::int64_t days = unix_seconds / 86400;
    std::int64_t seconds_of_day = unix_seconds % 86400;
    // Division rounds toward zero, so -1 gives day 0 and second -1; the correction makes it day
    // -1, second 86399: 1969-12-31 23:59:59.
    if (seconds_of_day < 0) {
        seconds_of_day += 86400;
        --days;
    }
    const civil_date date = civil_from_days(days);
    bounded_text text(out, size);
    text.append("qor_report");
    const std::int64_t fields[] = {date.year, date.month, date.day, seconds_of_day / 3600,
                                   seconds_of_day / 60 % 60, seconds_of_day % 60};
    for (std::int64_t field : fields) {
        text.append("_");
        text.append(field);
    }
    text.append(".dmp");
}

}  // namespace detail

std::string crash_report_file_name(std::int64_t unix_seconds)
{
    char name[64];
    detail::format_crash_report_file_name(unix_seconds, name, sizeof(name));
    return name;
}

}  // namespace kelo
