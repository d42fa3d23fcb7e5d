#include "kelo/monitoring/profiler_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kelo::monitoring::profiler_clock;

TEST(profiler_clock, readings_never_go_back)
{
    std::int64_t previous = profiler_clock::now();
    for (int i = 0; i < 100000; ++i) {
        const std::int64_t reading = profiler_clock::now();
        ASSERT_GE(reading, previous);
        previous = reading;
    }
}

TEST(profiler_clock, keeps_pace_with_the_monotonic_clock)
{
    // Whichever counter it reads, its nanoseconds are the system's. Each
    // clock read is bracketed by system reads, so a thread preempted between
    // two reads widens the bracket instead of failing the test.
    const std::int64_t system_before_start = kelo::stopwatch::read_counter();
    const std::int64_t clock_start = profiler_clock::now();
    const std::int64_t system_after_start = kelo::stopwatch::read_counter();
    std::int64_t system_elapsed = 0;
    while (system_elapsed < 20000000)
        system_elapsed = kelo::stopwatch::read_counter() - system_after_start;
    const std::int64_t system_before_end = kelo::stopwatch::read_counter();
    const std::int64_t clock_end = profiler_clock::now();
    const std::int64_t system_after_end = kelo::stopwatch::read_counter();
    const double clock_elapsed = static_cast<double>(clock_end - clock_start);
    // Calibration is within 0.1 %.
    const double slack = 0.001 * 20000000.0;
    EXPECT_GE(clock_elapsed, static_cast<double>(system_before_end - system_after_start) - slack)
        << "time-stamp counter: " << profiler_clock::reads_time_stamp_counter();
    EXPECT_LE(clock_elapsed, static_cast<double>(system_after_end - system_before_start) + slack)
        << "time-stamp counter: " << profiler_clock::reads_time_stamp_counter();
}

}  // namespace
