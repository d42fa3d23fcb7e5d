#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace kelo {

// Whole milliseconds of the monotonic clock: frame pacing and profiler timing.
std::int64_t get_time_ms();
// The same quantity, not truncated.
double get_precise_time_ms();
// Milliseconds of the monotonic clock for rate limits, message stamps and the
// log writer. 64 bits: it never wraps.
std::uint64_t get_system_time_ms();

// A time-code value: microseconds and a frame rate in thousandths of a frame
// per second (below 1: the process default, 30 fps).
class time {
public:
    static constexpr std::int64_t default_rate = 30000;

    time() = default;
    explicit time(double microseconds) : microseconds_(microseconds) {}
    time(std::uint64_t hours, std::uint64_t minutes, std::uint64_t seconds, std::uint64_t frames);

    time& operator+=(const time& other);
    time& operator-=(const time& other);

    double get_microseconds() const { return microseconds_; }
    void set_microseconds(double microseconds) { microseconds_ = microseconds; }
    std::int64_t get_rate() const { return rate_; }
    void set_rate(std::int64_t rate) { rate_ = rate; }

    std::int64_t get_hours() const;
    std::int64_t get_minutes() const;  // within the hour
    std::int64_t get_seconds() const;  // within the minute
    std::int64_t get_frames() const;   // within the second
    std::int64_t get_total_frames() const;
    // Sets the microseconds from a frame count at this time's rate; returns the fps.
    std::int64_t set_total_frames(std::int64_t frames);

    // "hh:mm:ss:ff", "-" first when negative.
    std::string to_string() const;
    std::string to_string(std::int64_t rate) const;

    // Whole frames per second of a rate: rate / 1000 rounded.
    static std::int64_t fps_of(std::int64_t rate);

private:
    double microseconds_ = 0.0;
    std::int64_t rate_ = 0;
};

// The tag block "<time>\n<usec> ... </usec>\n</time>\n".
std::ostream& operator<<(std::ostream& stream, const time& value);
// Reads a tag block; a stream that does not start with "<time>" is left where it was.
std::istream& operator>>(std::istream& stream, time& value);

// Interface of anything that measures an interval.
class stopwatch_base {
public:
    virtual ~stopwatch_base() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual double get_elapsed_ms(std::int64_t reading) const = 0;
    virtual double get_elapsed_ms() const = 0;
};

// Counter readings of the monotonic clock, in nanoseconds.
class stopwatch : public stopwatch_base {
public:
    static std::int64_t read_counter();
    static double get_frequency() { return 1e9; }

    void start() override { start_ = read_counter(); }
    void stop() override { stop_ = read_counter(); }
    // Milliseconds from start up to a counter reading.
    double get_elapsed_ms(std::int64_t reading) const override;
    // Milliseconds from start to stop.
    double get_elapsed_ms() const override;

    std::int64_t get_start() const { return start_; }
    std::int64_t get_stop() const { return stop_; }

private:
    std::int64_t start_ = 0;
    std::int64_t stop_ = 0;
};

}  // namespace kelo
