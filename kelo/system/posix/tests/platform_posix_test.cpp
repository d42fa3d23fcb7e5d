#include "kelo/system/platform.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Taken while the test program starts, after the process itself did.
const auto program_start = std::chrono::steady_clock::now();

TEST(platform_posix, the_process_age_counts_from_before_the_program_ran)
{
    // Read before the age: a pause between the two readings only makes the
    // age larger.
    const double since_start =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - program_start).count();
    const double age = kelo::platform::get_process_age_ms();
    // The age has the resolution of a clock tick (10 ms).
    EXPECT_GE(age, since_start - 20.0);
    EXPECT_LT(age, since_start + 60'000.0);
}

}  // namespace
