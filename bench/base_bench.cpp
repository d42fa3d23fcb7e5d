#include "kelo/log_manager.h"
#include "kelo/string_utils.h"
#include "kelo/timing/time.h"

#include <benchmark/benchmark.h>

namespace {

void clock_read(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kelo::stopwatch::read_counter());
}
BENCHMARK(clock_read);

void format_short(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kelo::string_utils::format("%.3f ms (%d calls)", 1.25, 42));
}
BENCHMARK(format_short);

void log_intake(benchmark::State& state)
{
    auto* manager = kelo::log_manager::instance();
    for (auto _ : state) {
        kelo::INFO << "frame " << 42;
        if (state.iterations() % 4096 == 0)
            manager->take_pending();
    }
    manager->take_pending();
}
BENCHMARK(log_intake);

}  // namespace

BENCHMARK_MAIN();
