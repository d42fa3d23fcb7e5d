#include "kelo/monitoring/profiler_clock.h"

#include "kelo/system/platform.h"

#include <cstdlib>
#include <cstring>

namespace kelo::monitoring {

namespace {

#if defined(__x86_64__)
struct reading {
    std::uint64_t ticks = 0;
    std::int64_t ns = 0;
};

// A counter reading paired with the monotonic clock: the tightest bracket
// of a few tries, taken at its middle.
reading paired_reading()
{
    reading best;
    std::uint64_t best_width = ~0ull;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::uint64_t before = __builtin_ia32_rdtsc();
        const std::int64_t ns = stopwatch::read_counter();
        const std::uint64_t after = __builtin_ia32_rdtsc();
        if (after >= before && after - before < best_width) {
            best_width = after - before;
            best = {before + (after - before) / 2, ns};
        }
    }
    return best;
}
#endif

}  // namespace

profiler_clock::source profiler_clock::choose_source()
{
    source chosen;
#if defined(__x86_64__)
    const char* forced = std::getenv("KELO_PROFILER_CLOCK");
    if ((forced && std::strcmp(forced, "steady") == 0) || !platform::is_time_stamp_counter_reliable())
        return chosen;

    // Over 2 ms the bracketing error (tens of ns) is about 10 parts per million.
    const reading first = paired_reading();
    while (stopwatch::read_counter() - first.ns < 2000000) {
    }
    const reading second = paired_reading();
    if (second.ticks <= first.ticks)
        return chosen;
    const double ns_per_tick =
        static_cast<double>(second.ns - first.ns) / static_cast<double>(second.ticks - first.ticks);
    // Outside 0.1 to 10 GHz something is wrong with the counter: stay with the system.
    if (!(ns_per_tick > 0.1 && ns_per_tick < 10.0))
        return chosen;
    chosen.counter = true;
    chosen.base_ticks = second.ticks;
    chosen.base_ns = second.ns;
    chosen.scale = static_cast<std::int64_t>(ns_per_tick * 4294967296.0);
#endif
    return chosen;
}

}  // namespace kelo::monitoring
