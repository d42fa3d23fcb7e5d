/*
 * Measures what profiling costs and how its messages hold up under load. The pair benchmarks build
 * a small profiler tree in each benchmark thread before the timed loop, then start and stop one
 * existing leaf by id or by name, some of them next to raw clock reads taken in the same
 * iteration. The message benchmarks turn the trees of make_threads into frame or header text, and
 * the parse benchmarks feed such text back through deserialize. The last two report counters
 * rather than times: the profilers that fit in one datagram, and the effects of a flood of
 * undecodable datagrams sent through real loopback sockets.
 */
#include "kelo/log_manager.h"
#include "kelo/monitoring/profiler_clock.h"
#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/monitoring/profiler_message_writer.h"
#include "kelo/monitoring/profiler_network_manager.h"
#include "kelo/monitoring/profiling_data.h"
#include "kelo/network/socket_udp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
// Runs once with one thread and once with eight, to show whether simultaneous reads slow each
// other down.
BENCHMARK(clock_read)->Threads(1)->Threads(8);

// A name of the given length, distinct per level.
std::string name_of(std::size_t length, char level)
{
    // The length must be at least 1, because the first character is overwritten. For example,
    // length 8 and level 'c' give "caaaaaaa", so names of equal length differ in their first
    // character alone.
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
        // These two scopes stay open for the life of the tree, so whatever starts next nests below
        // them.
        data.start(name_of(name_length, 'a'), false);
        data.start(name_of(name_length, 'b'), false);
        // A few siblings, as in a real tree.
        for (char sibling = 'd'; sibling < 'h'; ++sibling) {
            data.start(name_of(name_length, sibling), false);
            data.stop_current_node();
        }
        // Starting the leaf once creates its node and yields the id used by the timed loops.
        // Stopping it makes the second level current again, which is where each timed start
        // expects to be.
        leaf_id = data.start(leaf, false);
        data.stop_current_node();
    }

    profiling_data data;
    std::string leaf;
    std::uint32_t leaf_id = 0;
};

// The measured profiler is the thread's outermost scope, right below the
// root, where a start and a stop settle with a purge's drop.
struct outermost_level {
    explicit outermost_level(std::size_t name_length) : data("HOST", false), leaf(name_of(name_length, 'c'))
    {
        // No scope is open here, so the leaf lands directly below the root, and stopping it leaves
        // the root current for the timed pairs.
        leaf_id = data.start(leaf, false);
        data.stop_current_node();
    }

    profiling_data data;
    std::string leaf;
    std::uint32_t leaf_id = 0;
};

// The leaf already exists when the loop begins, so the time is that of repeated calls, not of
// creating a node. The argument is the length of the names.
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
    // Made once outside the loop, so the loop pays for going by name and not for building the
    // argument. It stays valid because the tree's leaf string does not change.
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
    // For an even number of values this picks the upper of the two middle ones: {1, 2, 3, 4} has
    // middle index 2 and gives 3. nth_element reorders the values, which is why they are taken by
    // copy, and avoids a full sort.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Each thread times batches of two clock reads and batches of start/stop
// pairs in turn, in its own tree, so both see the same machine at the same
// moment; the medians of the batches (robust to a busy machine) and their
// ratio are reported, averaged over the threads.
template <class Tree = three_levels, class Pair>
void pair_against_clock(benchmark::State& state, Pair pair)
{
    using kelo::monitoring::profiler_clock;
    // Many operations between two timestamps spread the cost of taking the timestamps themselves:
    // their share of each result is divided by 256.
    constexpr int batch = 256;
    Tree tree(static_cast<std::size_t>(state.range(0)));
    std::vector<double> clock_ns;
    std::vector<double> pair_ns;
    for (auto _ : state) {
        const std::int64_t t0 = profiler_clock::now();
        for (int i = 0; i < batch; ++i) {
            benchmark::DoNotOptimize(profiler_clock::now());
            benchmark::DoNotOptimize(profiler_clock::now());
        }
        // Ends the clock batch and begins the pair batch, so the two lie back to back with no gap.
        const std::int64_t t1 = profiler_clock::now();
        for (int i = 0; i < batch; ++i)
            pair(tree);
        const std::int64_t t2 = profiler_clock::now();
        // Both results are per pass of the inner loop: 12,800 ns for a batch gives 50 ns. The
        // vectors grow after t2 and before the next t0, so reallocation falls outside both
        // measured spans.
        clock_ns.push_back(static_cast<double>(t1 - t0) / batch);
        pair_ns.push_back(static_cast<double>(t2 - t1) / batch);
    }
    const double clock = median_of(std::move(clock_ns));
    const double measured = median_of(std::move(pair_ns));
    // kAvgThreads is needed because counters are otherwise summed over the threads. With 40 ns for
    // two reads and 60 ns for a pair, the overhead is 20 ns and the ratio 1.5. The reported ratio
    // is the average of the threads' ratios, not the ratio of the averages.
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

void outermost_pair_by_id_vs_clock(benchmark::State& state)
{
    // The tree type has to be named here: it cannot be deduced from the lambda, and the default
    // would be three_levels.
    pair_against_clock<outermost_level>(state, [](outermost_level& tree) {
        tree.data.start(tree.leaf_id);
        tree.data.stop(tree.leaf_id);
    });
}
BENCHMARK(outermost_pair_by_id_vs_clock)->Arg(8)->Threads(1)->Threads(8);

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
        // Spreads the remainder over the first threads: 10 profilers on 4 threads give 3, 3, 2 and
        // 2. The total leaves out the thread roots.
        const int here = total / thread_count + (t < total % thread_count ? 1 : 0);
        // Each pass adds one chain of up to three nested profilers. The inner loop advances i,
        // while made runs on across threads so that no name repeats. With 50 profilers here, 16
        // full chains make 48 and a 17th stops at depth two.
        for (int i = 0; i < here; ++made) {
            const std::string name = "profiler_" + std::to_string(made);
            for (int depth = 0; depth < 3 && i < here; ++depth, ++i) {
                // Three finished calls give the node statistics before it is opened once more
                // below.
                for (int call = 0; call < 3; ++call) {
                    data->start(name + "_" + std::to_string(depth), false);
                    data->stop_current_node();
                }
                // Left open on purpose, so that the next depth becomes its child.
                data->start(name + "_" + std::to_string(depth), false);
            }
            // Closes the whole chain, so the next one starts right below the root and no scope is
            // still running when the tree is serialized.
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
        // The timed work includes building the string stream and copying its text out, besides the
        // serialization.
        const std::string text = frame_of(threads);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // The size of the last text stands for that of every iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(serialize_frame_200)->Unit(benchmark::kMicrosecond);

void parse_frame_200(benchmark::State& state)
{
    const std::string text = frame_of(make_threads(4, 200));
    for (auto _ : state) {
        // A fresh message for each pass, so its construction and destruction are part of the time
        // and nothing carries over from the previous parse.
        kelo::monitoring::profiler_message message;
        benchmark::DoNotOptimize(kelo::monitoring::deserialize(text, message));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(parse_frame_200)->Unit(benchmark::kMicrosecond);

void serialize_header_1000(benchmark::State& state)
{
    // The four thread roots count too: 996 profilers, 249 per thread, plus 4 roots make 1000
    // nodes.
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
        // Held for the whole walk over this tree, because the nodes are reached by raw pointer and
        // their statistics are replaced in place.
        const auto guard = data->lock();
        std::vector<kelo::monitoring::profiler_node*> pending;
        for (const auto& [child_id, child] : data->get_root()->get_children())
            pending.push_back(child.get());
        while (!pending.empty()) {
            kelo::monitoring::profiler_node* node = pending.back();
            pending.pop_back();
            // The lowest int is written as a subtraction because 2147483648 does not fit in an int
            // literal. The doubles have 17 significant digits, a sign and a three-digit negative
            // exponent.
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
    // The 65,535 bytes of the largest IPv4 packet, less 20 for the IP header and 8 for the UDP
    // header.
    constexpr std::size_t datagram = 65507;
    const bool widest = state.range(0) != 0;
    const auto size_of = [widest](int count) {
        const thread_map threads = make_threads(4, count);
        if (widest)
            widen(threads);
        return frame_of(threads).size();
    };
    // Binary search for the largest count that fits, relying on the frame growing with the count.
    // One profiler is taken to fit without a probe, and 1000 is the most that can be reported.
    int low = 1;
    int high = 1000;
    for (auto _ : state) {
        while (low < high) {
            // Rounded up so that the range always shrinks: with low 4 and high 5 it probes 5,
            // whereas rounding down would probe 4 and, when that fits, leave low at 4 forever.
            const int middle = (low + high + 1) / 2;
            if (size_of(middle) <= datagram)
                low = middle;
            else
                high = middle - 1;
        }
    }
    state.counters["profilers"] = low;
    // Measured again for the answer, since the last probe may have been a count that did not fit.
    state.counters["bytes"] = static_cast<double>(size_of(low));
}
BENCHMARK(profilers_per_datagram)->Arg(0)->Arg(1)->Iterations(1);

// Not a timing: a host of the table sends junk of every kind that fails to
// decode (up to a whole datagram) as fast as it can for five seconds; the
// counters say what reached the log and how long stopping took afterwards.
void datagram_flood(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    using kelo::network::socket_udp;
    // Binding to port 0 lets the system pick a free port. The inner scope ends the probe socket
    // before the manager is given that number.
    std::uint16_t port = 0;
    {
        socket_udp probe;
        probe.bind(0, "");
        port = probe.get_local_port();
    }
    kelo::monitoring::profiler_network_manager manager(std::make_shared<kelo::monitoring::shared_thread_map>());
    auto& mesh = manager.get_mesh_network();
    mesh.set_port(port);
    mesh.set_multicast_ip("");
    mesh.set_servers("A", {{"A", "127.0.0.1", false}, {"B", "127.0.0.2", false}});
    mesh.set_destination_enabled("B", "A", true);
    manager.set_timers_enabled(false);
    // Atomic because the handler may run on a different thread from the one that reads it.
    std::atomic<std::uint64_t> delivered{0};
    const auto counting = mesh.datagram_received.connect(
        [&delivered](const std::uint8_t*, std::int64_t, const kelo::network::datagram_source&) { ++delivered; });

    const std::string whole(65000, 'x');
    // In turn: plain text, an unterminated string of nearly a whole datagram, 65,000 nested
    // arrays, valid JSON whose id has the wrong type, and a header with unclosed nesting. The raw
    // string keeps the backslash and n in the host name as JSON's escape for a newline, which,
    // logged as it is, would begin a line of its own.
    const std::string junk[] = {
        "not json",
        "\"" + whole,
        std::string(65000, '['),
        R"({"msg_type":2,"timestamp":1,"host":"B","frame_profilers":[{"id":"x"}]})",
        R"({"msg_type":1,"timestamp":1,"host":"B\n2026/12/13 - 10:00:00 - [global] - INFO : forged","root":)" +
            std::string(2000, '[') + "]",
    };
    kelo::log_manager& log = *kelo::log_manager::instance();
    // Discards what was pending before, so the totals below do not include earlier messages.
    log.take_pending();

    double sent = 0;
    double sent_bytes = 0;
    double stop_ms = 0;
    for (auto _ : state) {
        manager.set_running(true);
        socket_udp sender;
        // The source address is the one listed for B, so the datagrams come from a known host
        // rather than from a stranger.
        sender.bind(0, "127.0.0.2");
        const auto until = clock::now() + std::chrono::seconds(5);
        for (std::size_t i = 0; clock::now() < until; ++i) {
            const std::string& text = junk[i % std::size(junk)];
            sender.send(text.data(), static_cast<std::int32_t>(text.size()), port, "127.0.0.1");
            // Counts attempts, whatever became of the send. Comparing it with delivered shows how
            // many were lost on the way.
            ++sent;
            sent_bytes += static_cast<double>(text.size());
        }
        const auto stopping = clock::now();
        manager.set_running(false);
        stop_ms = std::chrono::duration<double, std::milli>(clock::now() - stopping).count();
    }
    double log_bytes = 0;
    double log_messages = 0;
    // Read after the manager has been told to stop, so messages logged up to then are included.
    // The bytes are those of the message texts alone.
    for (const auto& message : log.take_pending()) {
        log_bytes += static_cast<double>(message.message.size());
        ++log_messages;
    }
    state.counters["sent"] = sent;
    state.counters["sent_MB"] = sent_bytes / 1e6;
    state.counters["delivered"] = static_cast<double>(delivered.load());
    state.counters["log_bytes"] = log_bytes;
    state.counters["log_messages"] = log_messages;
    state.counters["stop_ms"] = stop_ms;
}
// One iteration, as each lasts at least five seconds, and in real time, since receiving is not
// this thread's own CPU work.
BENCHMARK(datagram_flood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
