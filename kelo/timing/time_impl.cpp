/*
 * Keeps a time as a floating-point count of microseconds and derives hours, minutes, seconds and
 * frames from it on demand. Frame numbers depend on a rate in thousandths of a frame per second,
 * which fps_of() first rounds to whole frames per second. The stream operators exchange the
 * microseconds as a tagged text block. The clock functions and the stopwatch share one steady
 * nanosecond counter, so their readings are good for differences, not for calendar time.
 */
#include "kelo/timing/time.h"

#include "kelo/kelo_assert.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <istream>
#include <locale>
#include <ostream>

namespace kelo {

namespace {

std::int64_t steady_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A rate below 1 counts as unset and falls back to the default.
std::int64_t effective_rate(std::int64_t rate)
{
    return rate < 1 ? time::default_rate : rate;
}

// The cast cuts toward zero: 1.9 gives 1 and -1.9 gives -1. The value must fit in 64 bits, since
// the conversion is undefined otherwise.
std::int64_t whole(double value)
{
    return static_cast<std::int64_t>(value);
}

// Numbers of the block are the C locale's, whatever the stream's locale is.
class c_locale_scope {
public:
    // imbue() installs the classic locale and hands back the old one, which the destructor
    // restores. The stream is held by reference and must outlive the scope.
    explicit c_locale_scope(std::ios& stream) : stream_(stream), previous_(stream.imbue(std::locale::classic())) {}
    ~c_locale_scope() { stream_.imbue(previous_); }
    c_locale_scope(const c_locale_scope&) = delete;
    c_locale_scope& operator=(const c_locale_scope&) = delete;

private:
    std::ios& stream_;
    std::locale previous_;
};

template <class T>
bool read_number(std::istream& stream, T& value)
{
    c_locale_scope scope(stream);
    // The result is computed before scope restores the locale, so it reports the extraction alone.
    return static_cast<bool>(stream >> value);
}

}  // namespace

std::int64_t get_time_ms()
{
    return steady_ns() / 1000000;
}

double get_precise_time_ms()
{
    return static_cast<double>(steady_ns()) * 1e-6;
}

// Same steady count as get_time_ms(), only unsigned; it does not follow the wall clock.
std::uint64_t get_system_time_ms()
{
    return static_cast<std::uint64_t>(steady_ns() / 1000000);
}

std::int64_t time::fps_of(std::int64_t rate)
{
    // Adding 0.5 before the cut rounds to the nearest whole rate: 29970 becomes 29.97 + 0.5 =
    // 30.47, hence 30.
    return whole(static_cast<double>(effective_rate(rate)) * 0.001 + 0.5);
}

time::time(std::uint64_t hours, std::uint64_t minutes, std::uint64_t seconds, std::uint64_t frames)
{
    const std::uint64_t whole_us = hours * 3600000000ull + minutes * 60000000ull + seconds * 1000000ull;
    // Frames are converted at the default rate, whatever rate_ holds. At 25 frames per second one
    // frame would be 1000000000 / 25000 = 40000 microseconds.
    microseconds_ = static_cast<double>(whole_us) + static_cast<double>(frames) * 1000000000.0 /
                                                        static_cast<double>(fps_of(default_rate) * 1000);
}

time& time::operator+=(const time& other)
{
    // Only the microseconds are added; the left operand keeps its own rate.
    microseconds_ += other.microseconds_;
    return *this;
}

time& time::operator-=(const time& other)
{
    microseconds_ -= other.microseconds_;
    return *this;
}

std::int64_t time::get_hours() const
{
    return whole(microseconds_ * 2.7777777777777777e-10);
}

std::int64_t time::get_minutes() const
{
    return whole((microseconds_ - static_cast<double>(get_hours()) * 3600000000.0) * 1.6666666666666667e-8);
}

std::int64_t time::get_seconds() const
{
    // Removes all whole minutes, hours included, so the result stays within one minute.
    const double whole_minutes = static_cast<double>(whole(microseconds_ * 1.6666666666666667e-8));
    return whole((microseconds_ - whole_minutes * 60000000.0) * 1e-6);
}

std::int64_t time::get_frames() const
{
    const double whole_seconds = static_cast<double>(whole(microseconds_ * 1e-6));
    // The small addend lifts a product that rounding left just under a whole number, which the cut
    // would otherwise turn into the previous frame.
    return whole(static_cast<double>(fps_of(rate_) * 1000) * (microseconds_ - whole_seconds * 1000000.0) * 1e-9 +
                 5e-10);
}

std::int64_t time::get_total_frames() const
{
    return whole(static_cast<double>(fps_of(rate_) * 1000) * microseconds_ * 1e-9 + 5e-10);
}

// Returns the whole frames per second used for the conversion, not the frame count. With a rate of
// 29970, 30 frames become 30000000000 / 30000 = 1000000 microseconds.
std::int64_t time::set_total_frames(std::int64_t frames)
{
    const std::int64_t fps = fps_of(rate_);
    microseconds_ = static_cast<double>(frames) * 1000000000.0 / static_cast<double>(fps * 1000);
    return fps;
}

std::string time::to_string() const
{
    return to_string(rate_);
}

std::string time::to_string(std::int64_t rate) const
{
    const std::int64_t fps = fps_of(rate);
    double value = microseconds_;
    std::string text;
    // The sign is taken off first, so that the fields below are cut from a positive value and only
    // one minus appears.
    if (value < 0) {
        text = "-";
        value = -value;
    }
    // Each step takes the whole units and leaves the remainder to the next. At a rate of 25000,
    // 3723040000 microseconds leave 123040000 after 1 hour, 3040000 after 2 minutes and 40000
    // after 3 seconds, which is frame 1: 01:02:03:01.
    const std::int64_t hours = whole(value * 2.7777777777777777e-10);
    double rest = value - static_cast<double>(hours) * 3600000000.0;
    const std::int64_t minutes = whole(rest * 1.6666666666666667e-8);
    rest -= static_cast<double>(minutes) * 60000000.0;
    const std::int64_t seconds = whole(rest * 1e-6);
    rest -= static_cast<double>(seconds) * 1000000.0;
    const std::int64_t frames = whole(static_cast<double>(fps * 1000) * rest * 1e-9 + 5e-10);

    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "%02lld:%02lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(seconds), static_cast<long long>(frames));
    text += buffer;
    // The time code lives in a 16-character buffer.
    return text.substr(0, 15);
}

std::ostream& operator<<(std::ostream& stream, const time& value)
{
    // A double needs at most 17 significant digits to be read back unchanged, so 32 loses nothing.
    // The caller's precision is put back at the end.
    const auto precision = stream.precision(32);
    stream << "<time>\n<usec> ";
    {
        c_locale_scope scope(stream);
        stream << value.get_microseconds();
    }
    stream << " </usec>\n</time>\n";
    stream.precision(precision);
    return stream;
}

std::istream& operator>>(std::istream& stream, time& value)
{
    const auto start = stream.tellg();
    std::string token;
    if (!(stream >> token) || token != "<time>") {
        // seekg() does nothing on a failed stream, so the state is cleared first. The caller gets
        // the stream back at its starting position with value untouched.
        stream.clear();
        stream.seekg(start);
        return stream;
    }
    // Tokens are split at white space, so tags and numbers must stand apart, as operator<< writes
    // them. Unknown tokens are passed over.
    while (stream >> token && token != "</time>") {
        // A number that cannot be read leaves the stream failed: the rest of
        // the block is not read, and the caller sees the failure.
        if (token == "<usec>") {
            double microseconds = 0.0;
            if (read_number(stream, microseconds))
                value.set_microseconds(microseconds);
            stream >> token;
            KELO_ASSERT_TALLIED(token == "</usec>");
        } else if (token == "<time_frame>") {
            std::int64_t frames = 0;
            if (read_number(stream, frames))
                value.set_total_frames(frames);
            stream >> token;
            KELO_ASSERT_TALLIED(token == "</time_frame>");
        }
    }
    KELO_ASSERT_TALLIED(token == "</time>");
    return stream;
}

double stopwatch::get_elapsed_ms(std::int64_t reading) const
{
    // Dividing by the frequency gives seconds, then milliseconds: at 1000000000 counts per second,
    // a difference of 2500000 is 2.5 ms.
    return static_cast<double>(reading - start_) / get_frequency() * 1000.0;
}

double stopwatch::get_elapsed_ms() const
{
    return static_cast<double>(stop_ - start_) / get_frequency() * 1000.0;
}

std::int64_t stopwatch::read_counter()
{
    return steady_ns();
}

}  // namespace kelo
