/*
 * Times four basic operations, each on its own: a clock read, a short format, a log line taken in,
 * and a shader text decoded.
 */
#include "kelo/log_manager.h"
#include "kelo/shader_text.h"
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
    // Fetched before the loop, so the lookup stays out of the measured time.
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

// Unpacking a text of many tiny pieces, as a damaged or hostile text may be.
void shader_text_many_pieces(benchmark::State& state)
{
    // Built once before the loop: 10,000 pieces of 4 characters, so each iteration decodes 40,000
    // characters.
    std::string text;
    for (int piece = 0; piece < 10000; ++piece)
        text += "eJw*";
    for (auto _ : state)
        benchmark::DoNotOptimize(kelo::decode_shader_text(text));
    // Each iteration decodes 10,000 pieces, so 50 iterations in 2 s of processor time give a rate
    // of 250,000.
    state.counters["pieces_per_second"] = benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(shader_text_many_pieces)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
