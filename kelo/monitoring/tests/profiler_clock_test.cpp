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
    // Whichever counter it reads, its nanoseconds are the system's.
    const std::int64_t clock_start = profiler_clock::now();
    const std::int64_t system_start = kelo::stopwatch::read_counter();
    std::int64_t system_elapsed = 0;
    while (system_elapsed < 20000000)
        system_elapsed = kelo::stopwatch::read_counter() - system_start;
    const std::int64_t clock_elapsed = profiler_clock::now() - clock_start;
    // The two reads at each end are a few ns apart; calibration is within 0.1 %.
    EXPECT_LT(std::abs(static_cast<double>(clock_elapsed - system_elapsed)), 20000.0 + 0.001 * 20000000.0)
        << "time-stamp counter: " << profiler_clock::reads_time_stamp_counter();
}

}  // namespace
