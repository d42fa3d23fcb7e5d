#pragma once

#include <cstdint>
#include <limits>

namespace kelo::monitoring {

// One side (CPU or GPU) of a profiler's statistics for the current period.
// Durations in milliseconds, usage in percent.
struct profiler_stats {
    // The empty minimum: every duration is below it, and it reads as "no data".
    static constexpr double empty_min = std::numeric_limits<double>::max();
    // Minima at or above this mean the side has no data (what viewers test).
    static constexpr double no_data_threshold = 2147483647.0;

    std::int32_t count = 0;
    double last = 0.0;
    double min = empty_min;
    double max = 0.0;
    double total = 0.0;
    double usage = 0.0;

    bool has_data() const { return min < no_data_threshold; }

    // Mean duration of one call; the total itself when nothing was counted.
    double get_duration() const { return total / (count == 0 ? 1.0 : static_cast<double>(count)); }

    // One measured call.
    void add(double duration_ms)
    {
        ++count;
        last = duration_ms;
        if (duration_ms < min)
            min = duration_ms;
        if (duration_ms > max)
            max = duration_ms;
        total += duration_ms;
    }
};

}  // namespace kelo::monitoring
