#pragma once

#include "kelo/timing/time.h"

#include <cstdint>

namespace kelo::monitoring {

// The counter profilers measure with: nanoseconds of the monotonic clock.
struct profiler_clock {
    static std::int64_t now() { return stopwatch::read_counter(); }
    static double to_ms(std::int64_t ticks) { return static_cast<double>(ticks) / 1e6; }
};

}  // namespace kelo::monitoring
