#include "kelo/monitoring/profiler_clock.h"
#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/monitoring/profiler_message_writer.h"
#include "kelo/monitoring/profiling_data.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>
#include <vector>
#include <string>

namespace {

using kelo::monitoring::profiling_data;
using kelo::monitoring::thread_map;

void clock_read(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kelo::monitoring::profiler_clock::now());
}
BENCHMARK(clock_read)->Threads(1)->Threads(8);

// A name of the given length, distinct per level.
std::string name_of(std::size_t length, char level)
{
    std::string name(length, 'a');
    name[0] = level;
    return name;
}

// Each thread measures in its own tree, two levels below the root, so the
// measured profiler is the third level.
struct three_levels {
    explicit three_levels(std::size_t name_length)
        : data("HOST", false), leaf(name_of(name_length, 'c'))
    {
        data.start(name_of(name_length, 'a'), false);
        data.start(name_of(name_length, 'b'), false);
        // A few siblings, as in a real tree.
        for (char sibling = 'd'; sibling < 'h'; ++sibling) {
            data.start(name_of(name_length, sibling), false);
            data.stop_current_node();
        }
        leaf_id = data.start(leaf, false);
        data.stop_current_node();
    }

    profiling_data data;
    std::string leaf;
    std::uint32_t leaf_id = 0;
};

void pair_by_id(benchmark::State& state)
{
    three_levels tree(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        tree.data.start(tree.leaf_id);
        tree.data.stop(tree.leaf_id);
    }
}
BENCHMARK(pair_by_id)->Arg(8)->Arg(32)->Threads(1)->Threads(4)->Threads(8);

void pair_by_name(benchmark::State& state)
{
    three_levels tree(static_cast<std::size_t>(state.range(0)));
    const std::string_view leaf = tree.leaf;
    for (auto _ : state) {
        tree.data.start(leaf, false);
        tree.data.stop(leaf);
    }
}
BENCHMARK(pair_by_name)->Arg(8)->Arg(32)->Threads(1)->Threads(4)->Threads(8);

// The median of a set of per-operation times.
double median_of(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Each thread times batches of two clock reads and batches of start/stop
// pairs in turn, in its own tree, so both see the same machine at the same
// moment; the medians of the batches (robust to a busy machine) and their
// ratio are reported, averaged over the threads.
template <class Pair>
void pair_against_clock(benchmark::State& state, Pair pair)
{
    using kelo::monitoring::profiler_clock;
    constexpr int batch = 256;
    three_levels tree(static_cast<std::size_t>(state.range(0)));
    std::vector<double> clock_ns;
    std::vector<double> pair_ns;
    for (auto _ : state) {
        const std::int64_t t0 = profiler_clock::now();
        for (int i = 0; i < batch; ++i) {
            benchmark::DoNotOptimize(profiler_clock::now());
            benchmark::DoNotOptimize(profiler_clock::now());
        }
        const std::int64_t t1 = profiler_clock::now();
        for (int i = 0; i < batch; ++i)
            pair(tree);
        const std::int64_t t2 = profiler_clock::now();
        clock_ns.push_back(static_cast<double>(t1 - t0) / batch);
        pair_ns.push_back(static_cast<double>(t2 - t1) / batch);
    }
    const double clock = median_of(std::move(clock_ns));
    const double measured = median_of(std::move(pair_ns));
    state.counters["clock_x2_ns"] = benchmark::Counter(clock, benchmark::Counter::kAvgThreads);
    state.counters["pair_ns"] = benchmark::Counter(measured, benchmark::Counter::kAvgThreads);
    state.counters["overhead_ns"] = benchmark::Counter(measured - clock, benchmark::Counter::kAvgThreads);
    state.counters["ratio"] = benchmark::Counter(clock > 0.0 ? measured / clock : 0.0, benchmark::Counter::kAvgThreads);
}

void pair_by_id_vs_clock(benchmark::State& state)
{
    pair_against_clock(state, [](three_levels& tree) {
        tree.data.start(tree.leaf_id);
        tree.data.stop(tree.leaf_id);
    });
}
BENCHMARK(pair_by_id_vs_clock)->Arg(8)->Arg(32)->Threads(1)->Threads(8);

void pair_by_name_vs_clock(benchmark::State& state)
{
    pair_against_clock(state, [](three_levels& tree) {
        const std::string_view leaf = tree.leaf;
        tree.data.start(leaf, false);
        tree.data.stop(leaf);
    });
}
BENCHMARK(pair_by_name_vs_clock)->Arg(8)->Arg(32)->Threads(1)->Threads(8);

// Threads whose trees hold `total` profilers in all, with statistics of real
// (full-precision) durations. Nodes nest three deep under each thread root.
thread_map make_threads(int thread_count, int total)
{
    thread_map threads;
    int made = 0;
    for (int t = 0; t < thread_count; ++t) {
        const auto id = static_cast<std::uint32_t>(4000 + t);
        auto data = std::make_shared<profiling_data>("HOST-NAME-16CHAR", false, id);
        const int here = total / thread_count + (t < total % thread_count ? 1 : 0);
        for (int i = 0; i < here; ++made) {
            const std::string name = "profiler_" + std::to_string(made);
            for (int depth = 0; depth < 3 && i < here; ++depth, ++i) {
                for (int call = 0; call < 3; ++call) {
                    data->start(name + "_" + std::to_string(depth), false);
                    data->stop_current_node();
                }
                data->start(name + "_" + std::to_string(depth), false);
            }
            while (data->get_current_node() != data->get_root())
                data->stop_current_node();
        }
        threads[id] = data;
    }
    return threads;
}

std::string frame_of(const thread_map& threads)
{
    std::ostringstream out;
    kelo::monitoring::serialize_frame(threads, "HOST-NAME-16CHAR", out);
    return out.str();
}

std::string header_of(const thread_map& threads)
{
    std::ostringstream out;
    kelo::monitoring::serialize_header(threads, "HOST-NAME-16CHAR", out);
    return out.str();
}

void serialize_frame_200(benchmark::State& state)
{
    const thread_map threads = make_threads(4, 200);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = frame_of(threads);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(serialize_frame_200)->Unit(benchmark::kMicrosecond);

void parse_frame_200(benchmark::State& state)
{
    const std::string text = frame_of(make_threads(4, 200));
    for (auto _ : state) {
        kelo::monitoring::profiler_message message;
        benchmark::DoNotOptimize(kelo::monitoring::deserialize(text, message));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(parse_frame_200)->Unit(benchmark::kMicrosecond);

void serialize_header_1000(benchmark::State& state)
{
    const thread_map threads = make_threads(4, 1000 - 4);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = header_of(threads);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(serialize_header_1000)->Unit(benchmark::kMicrosecond);

void parse_header_1000(benchmark::State& state)
{
    const std::string text = header_of(make_threads(4, 1000 - 4));
    for (auto _ : state) {
        kelo::monitoring::profiler_message message;
        benchmark::DoNotOptimize(kelo::monitoring::deserialize(text, message));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(parse_header_1000)->Unit(benchmark::kMicrosecond);

// Gives every profiler below the roots the widest statistics a frame can
// carry: 24-character numbers and an 11-character count.
void widen(const thread_map& threads)
{
    for (const auto& [id, data] : threads) {
        const auto guard = data->lock();
        std::vector<kelo::monitoring::profiler_node*> pending;
        for (const auto& [child_id, child] : data->get_root()->get_children())
            pending.push_back(child.get());
        while (!pending.empty()) {
            kelo::monitoring::profiler_node* node = pending.back();
            pending.pop_back();
            const kelo::monitoring::profiler_stats wide{-2147483647 - 1, -1.2345678901234567e-300, -1.2345678901234567e-300,
                                                        -1.2345678901234567e-300, -1.2345678901234567e-300,
                                                        -1.2345678901234567e-300};
            node->get_profiler().get_cpu_stats() = wide;
            node->get_profiler().get_gpu_stats() = wide;
            for (const auto& [child_id, child] : node->get_children())
                pending.push_back(child.get());
        }
    }
}

// Not a timing: the most profilers whose frame fits in one UDP datagram
// (65,507 bytes of payload), reported as a counter; with arg 1 for the
// widest numbers.
void profilers_per_datagram(benchmark::State& state)
{
    constexpr std::size_t datagram = 65507;
    const bool widest = state.range(0) != 0;
    const auto size_of = [widest](int count) {
        const thread_map threads = make_threads(4, count);
        if (widest)
            widen(threads);
        return frame_of(threads).size();
    };
    int low = 1;
    int high = 1000;
    for (auto _ : state) {
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (size_of(middle) <= datagram)
                low = middle;
            else
                high = middle - 1;
        }
    }
    state.counters["profilers"] = low;
    state.counters["bytes"] = static_cast<double>(size_of(low));
}
BENCHMARK(profilers_per_datagram)->Arg(0)->Arg(1)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
