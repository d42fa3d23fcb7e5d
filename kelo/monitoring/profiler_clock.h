#pragma once

#include "kelo/timing/time.h"

#include <cstdint>

namespace kelo::monitoring {

// The counter profilers measure with: nanoseconds of a monotonic clock.
// Where the system itself trusts the processor's time-stamp counter, the
// counter is read directly and scaled (calibrated once against the monotonic
// clock, on first use): a third of the cost of asking the system. Otherwise,
// or when the environment sets KELO_PROFILER_CLOCK=steady, it is
// kelo::stopwatch::read_counter().
class profiler_clock {
public:
    static std::int64_t now()
    {
        const source& clock = get_source();
#if defined(__x86_64__)
        if (clock.counter) [[likely]] {
            const auto ticks = static_cast<std::int64_t>(__builtin_ia32_rdtsc() - clock.base_ticks);
            return clock.base_ns + static_cast<std::int64_t>((static_cast<__int128>(ticks) * clock.scale) >> 32);
        }
#endif
        return stopwatch::read_counter();
    }

    static double to_ms(std::int64_t ticks) { return static_cast<double>(ticks) / 1e6; }

    // Whether readings come from the time-stamp counter.
    static bool reads_time_stamp_counter() { return get_source().counter; }

private:
    struct source {
        bool counter = false;
        std::uint64_t base_ticks = 0;
        std::int64_t base_ns = 0;
        // Nanoseconds per counter tick, times 2^32.
        std::int64_t scale = 0;
    };

    static const source& get_source()
    {
        static const source chosen = choose_source();
        return chosen;
    }
    static source choose_source();
};

}  // namespace kelo::monitoring
