/*
 * Tests a single profiler: its CPU and GPU statistics, its enabled state, its ring of GPU queries
 * and its use from several threads. Tests that check exact CPU values pass made-up ticks to
 * start_at and stop_at, while others use the real clock. GPU samples are added directly, and
 * fake_gpu stands in as the backend to record which queries are created and issued. In the last
 * group one thread owns start and stop while others read, reset or switch off, and each read must
 * return statistics that belong to the same set of calls.
 */
#include "kelo/monitoring/profiler.h"

#include "kelo/monitoring/tests/support/profiler_ticks.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

using kelo::monitoring::get_stat;
using kelo::monitoring::profiler;
using kelo::monitoring::profiler_stats;
using kelo::monitoring::gpu_backend;
using kelo::monitoring::gpu_query;

using kelo::monitoring::test::ticks_per_ms;

// Runs calls of the given durations back to back on a chosen clock.
void run_calls(profiler& timed, std::initializer_list<std::int64_t> durations_ms)
{
    // Time begins at 0 again in each run, so a later run may start before the previous one ended.
    std::int64_t now = 0;
    for (const std::int64_t duration : durations_ms) {
        timed.start_at(now);
        now += duration * ticks_per_ms;
        timed.stop_at(now);
        // A gap of 7 ms between calls, which must not show up in any statistic: only the time from
        // start to stop counts.
        now += 7 * ticks_per_ms;
    }
}

TEST(profiler, a_new_profiler_has_no_data_on_either_side)
{
    const profiler timed("draw", true, false);
    // The minimum begins at the largest double, so that any first call replaces it. get_stat does
    // not pass that value on: without data each column reads 0.0.
    EXPECT_EQ(timed.get_cpu_stats().min, std::numeric_limits<double>::max());
    EXPECT_FALSE(timed.get_cpu_stats().has_data());
    EXPECT_FALSE(timed.get_gpu_stats().has_data());
    // Columns run from 0 to 8; -1 and 9 lie just outside and read 0.0 as well.
    for (int column = -1; column <= 9; ++column)
        EXPECT_EQ(get_stat(column, timed), 0.0) << column;
}

TEST(profiler, statistics_follow_the_measured_calls)
{
    struct case_ {
        std::initializer_list<std::int64_t> durations_ms;
        std::int32_t count;
        double last, min, max, total, usage, mean;
    };
    // Usage is the total as a percentage of 1000 ms: 2 + 5 + 3 = 10 ms gives 1.0, and a single
    // call of 1000 ms gives 100.0. The mean is total over count, here 10 / 3. A call of 0 ms still
    // counts as a call, with a minimum of 0.0.
    const case_ cases[] = {
        {{2, 5, 3}, 3, 3.0, 2.0, 5.0, 10.0, 1.0, 10.0 / 3.0},
        {{4, 4, 4}, 3, 4.0, 4.0, 4.0, 12.0, 1.2, 4.0},
        {{1000}, 1, 1000.0, 1000.0, 1000.0, 1000.0, 100.0, 1000.0},
        {{0}, 1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        profiler timed("draw", true, false);
        run_calls(timed, c.durations_ms);
        const profiler_stats& cpu = timed.get_cpu_stats();
        EXPECT_EQ(cpu.count, c.count);
        EXPECT_DOUBLE_EQ(cpu.last, c.last);
        EXPECT_DOUBLE_EQ(cpu.min, c.min);
        EXPECT_DOUBLE_EQ(cpu.max, c.max);
        EXPECT_DOUBLE_EQ(cpu.total, c.total);
        EXPECT_DOUBLE_EQ(cpu.usage, c.usage);
        EXPECT_DOUBLE_EQ(cpu.get_duration(), c.mean);
        EXPECT_FALSE(timed.get_gpu_stats().has_data());
    }
}

TEST(profiler, stop_without_start_records_nothing)
{
    profiler timed("draw", true, false);
    timed.stop_at(5 * ticks_per_ms);
    EXPECT_EQ(timed.get_cpu_stats().count, 0);

    run_calls(timed, {2});
    // A second stop after the finished call has nothing to measure.
    timed.stop_at(500 * ticks_per_ms);
    // Measured from the finished call's start, the second stop would have given a maximum of 500
    // ms.
    EXPECT_EQ(timed.get_cpu_stats().count, 1);
    EXPECT_DOUBLE_EQ(timed.get_cpu_stats().max, 2.0);
}

TEST(profiler, switching_off_an_idle_profiler_records_nothing)
{
    profiler timed("draw", true, false);
    timed.set_enabled(false);
    EXPECT_FALSE(timed.is_enabled());
    EXPECT_EQ(timed.get_cpu_stats().count, 0);
}

TEST(profiler, switching_off_a_running_profiler_counts_its_call)
{
    profiler timed("draw", true, false);
    timed.start();
    // On the owning thread the switch ends the open call itself. set_enabled_from_other_thread
    // leaves that to the owner's next stop.
    timed.set_enabled(false);
    EXPECT_EQ(timed.get_cpu_stats().count, 1);
    EXPECT_FALSE(timed.is_started());
}

TEST(profiler, a_disabled_profiler_ignores_start_and_stop)
{
    profiler timed("draw", true, false);
    timed.set_enabled(false);
    timed.start_at(0);
    EXPECT_FALSE(timed.is_started());
    timed.stop_at(3 * ticks_per_ms);
    EXPECT_EQ(timed.get_cpu_stats().count, 0);

    timed.set_enabled(true);
    // The ignored start must not linger: after switching on again, one call gives a count of one.
    run_calls(timed, {3});
    EXPECT_EQ(timed.get_cpu_stats().count, 1);
}

TEST(profiler, get_stat_reads_each_side_only_when_it_has_data)
{
    profiler timed("draw", true, false);
    // GPU data alone: the CPU columns stay 0.
    timed.add_gpu_sample(2.0, 16.0);
    timed.add_gpu_sample(4.0, 16.0);
    // Columns 0 to 4 are the CPU's last, minimum, mean, maximum and usage; 5 to 8 are the GPU's
    // minimum, mean, maximum and usage. Samples of 2 and 4 give a mean of 3, and 4 out of a frame
    // of 16 is 25 percent.
    const double gpu_only[] = {0.0, 0.0, 0.0, 0.0, 0.0, 2.0, 3.0, 4.0, 25.0};
    for (int column = 0; column < 9; ++column)
        EXPECT_DOUBLE_EQ(get_stat(column, timed), gpu_only[column]) << column;

    run_calls(timed, {2, 5, 3});
    // The CPU calls fill columns 0 to 4 and leave the GPU columns as they were.
    const double both[] = {3.0, 2.0, 10.0 / 3.0, 5.0, 1.0, 2.0, 3.0, 4.0, 25.0};
    for (int column = 0; column < 9; ++column)
        EXPECT_DOUBLE_EQ(get_stat(column, timed), both[column]) << column;
    EXPECT_EQ(get_stat(9, timed), 0.0);
    EXPECT_EQ(get_stat(-1, timed), 0.0);
}

TEST(profiler, gpu_usage_is_zero_while_the_frame_time_is_unknown)
{
    profiler timed("draw", true, true);
    // Dividing by a frame time of 0 would give infinity. The usage stays 0.0 instead, and the
    // sample is still counted.
    timed.add_gpu_sample(2.0, 0.0);
    EXPECT_EQ(timed.get_gpu_stats().usage, 0.0);
    EXPECT_EQ(timed.get_gpu_stats().count, 1);
}

TEST(profiler, reset_empties_both_sides)
{
    profiler timed("draw", true, false);
    run_calls(timed, {2});
    // The last constructor argument is false, yet samples handed in from outside are recorded.
    timed.add_gpu_sample(1.0, 10.0);
    timed.reset_stats();
    EXPECT_EQ(timed.get_cpu_stats().count, 0);
    EXPECT_FALSE(timed.get_cpu_stats().has_data());
    EXPECT_FALSE(timed.get_gpu_stats().has_data());
}

TEST(profiler, automatic_reset_clears_at_start_once_the_period_has_passed)
{
    profiler kept("a", true, false);
    // A period this long does not run out, so the second start keeps the first call.
    kept.set_auto_reset(true, std::numeric_limits<std::int64_t>::max());
    run_calls(kept, {2, 2});
    EXPECT_EQ(kept.get_cpu_stats().count, 2);

    profiler cleared("b", true, false);
    // Any elapsed time is more than -1, so each start clears first: the second wipes out the first
    // call and leaves a count of 1.
    cleared.set_auto_reset(true, -1);
    run_calls(cleared, {2, 2});
    EXPECT_EQ(cleared.get_cpu_stats().count, 1);
}

TEST(profiler, a_copy_carries_everything_but_registration)
{
    profiler source("draw", true, false);
    source.set_id(42);
    run_calls(source, {2, 5});
    // Leaves a call open, so that the copy has a running state to carry over.
    source.start_at(0);

    const profiler copy(source);
    EXPECT_EQ(copy.get_name(), "draw");
    EXPECT_EQ(copy.get_id(), 42u);
    EXPECT_TRUE(copy.is_started());
    EXPECT_EQ(copy.get_cpu_stats().count, 2);
    EXPECT_DOUBLE_EQ(copy.get_cpu_stats().total, 7.0);

    profiler assigned;
    assigned = source;
    // Going through a reference makes this a self-assignment that compilers do not warn about; the
    // values must survive it.
    const profiler& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.get_id(), 42u);
    EXPECT_DOUBLE_EQ(assigned.get_cpu_stats().max, 5.0);
}

TEST(profiler, a_real_clock_measures_a_positive_duration)
{
    profiler timed("draw", true, false);
    // Bracketed by readings of the same clock: however long a busy machine
    // takes, the measure lies within the bracket, in milliseconds.
    const std::int64_t before = kelo::monitoring::profiler_clock::now();
    timed.start();
    timed.stop();
    const std::int64_t after = kelo::monitoring::profiler_clock::now();
    EXPECT_EQ(timed.get_cpu_stats().count, 1);
    // Zero is allowed, since both readings may fall on the same clock tick.
    EXPECT_GE(timed.get_cpu_stats().last, 0.0);
    EXPECT_LE(timed.get_cpu_stats().last, kelo::monitoring::profiler_clock::to_ms(after - before));
}

// GPU timing as the profiler sees it: a list, a context question, queries.
class fake_gpu : public gpu_backend {
public:
    // Acts as the backend for as long as it lives. Declare it before the profilers in a test: they
    // are then destroyed first and can still take themselves off the list.
    fake_gpu() { kelo::monitoring::set_gpu_backend(this); }
    ~fake_gpu() override { kelo::monitoring::set_gpu_backend(nullptr); }

    void add(profiler& timed) override { listed.push_back(&timed); }
    void remove(profiler& timed) override { std::erase(listed, &timed); }
    bool is_main_context_current() override { return main_context; }
    std::shared_ptr<gpu_query> create_query() override
    {
        ++created;
        return std::make_shared<gpu_query>();
    }
    void issue_timestamp(gpu_query& query) override { issued.push_back(&query); }

    std::vector<profiler*> listed;
    bool main_context = true;
    int created = 0;
    // Queries in the order their timestamps were issued. The pointers do not own: a profiler's
    // pairs keep the queries alive.
    std::vector<gpu_query*> issued;
};

TEST(profiler_gpu, gpu_timed_profilers_are_listed_while_they_live)
{
    fake_gpu gpu;
    {
        profiler timed("draw", true, true);
        const profiler cpu_only("update", true, false);
        ASSERT_EQ(gpu.listed.size(), 1u);
        EXPECT_EQ(gpu.listed[0], &timed);
        const profiler copy(timed);
        // Copying does not register, so the list still holds the source alone.
        EXPECT_EQ(gpu.listed.size(), 1u);
    }
    EXPECT_TRUE(gpu.listed.empty());
}

TEST(profiler_gpu, first_start_makes_the_ring_and_primes_the_pairs_read_first)
{
    fake_gpu gpu;
    profiler timed("draw", true, true);
    timed.start();
    // Three pairs with a start and an end query each.
    EXPECT_EQ(gpu.created, 6);
    // Pairs 1 and 2 come up for reading before any call has used them, so both their queries get a
    // timestamp right away. Pair 0 belongs to the call that starts now and gets its end at the
    // stop.
    const std::vector<gpu_query*> primed = {
        timed.get_gpu_pair(1).start.get(), timed.get_gpu_pair(1).end.get(),
        timed.get_gpu_pair(2).start.get(), timed.get_gpu_pair(2).end.get(),
        timed.get_gpu_pair(0).start.get(),
    };
    EXPECT_EQ(gpu.issued, primed);
    EXPECT_TRUE(timed.is_gpu_pending());

    timed.stop();
    EXPECT_EQ(gpu.issued.back(), timed.get_gpu_pair(0).end.get());
    EXPECT_FALSE(timed.is_gpu_pending());

    timed.start();
    EXPECT_EQ(gpu.created, 6);
    // Five from the first start, one from the stop and one from this start: the pairs are primed
    // once only.
    EXPECT_EQ(gpu.issued.size(), 7u);
}

TEST(profiler_gpu, a_thread_without_the_main_context_measures_only_cpu)
{
    fake_gpu gpu;
    // Without the main context the profiler neither creates nor issues a query, but the CPU side
    // works as usual.
    gpu.main_context = false;
    profiler timed("draw", true, true);
    timed.start();
    timed.stop();
    EXPECT_EQ(gpu.created, 0);
    EXPECT_TRUE(gpu.issued.empty());
    EXPECT_EQ(timed.get_cpu_stats().count, 1);
}

TEST(profiler_gpu, a_pending_stop_off_the_main_context_is_reported_and_still_issued)
{
    fake_gpu gpu;
    profiler timed("draw", true, true);
    timed.start();
    // The context goes away in the middle of a call. The end is issued all the same, so pair 0
    // does not stay half finished and pending.
    gpu.main_context = false;
    kelo::test::log_capture log;
    timed.stop();
    EXPECT_EQ(log.count_containing("KELO_ASSERT"), 1);
    EXPECT_EQ(gpu.issued.back(), timed.get_gpu_pair(0).end.get());
    EXPECT_FALSE(timed.is_gpu_pending());
}

TEST(profiler_gpu, rotation_reuses_the_read_pair_for_the_next_call)
{
    fake_gpu gpu;
    profiler timed("draw", true, true);
    timed.start();
    timed.stop();
    const gpu_query* issued_now = timed.get_gpu_pair(0).start.get();
    const gpu_query* in_flight = timed.get_gpu_pair(1).start.get();
    const gpu_query* read = timed.get_gpu_pair(2).start.get();

    // Each pair moves one place on: 0 to 1, 1 to 2, and pair 2, which has been read by then, back
    // to 0 for the next call. No query is created for this.
    timed.rotate_gpu_queries();
    EXPECT_EQ(timed.get_gpu_pair(0).start.get(), read);
    EXPECT_EQ(timed.get_gpu_pair(1).start.get(), issued_now);
    EXPECT_EQ(timed.get_gpu_pair(2).start.get(), in_flight);
}

TEST(profiler_gpu, released_queries_are_made_again_by_the_next_start)
{
    fake_gpu gpu;
    profiler timed("draw", true, true);
    timed.start();
    timed.stop();
    timed.reset_gpu_queries();
    EXPECT_FALSE(timed.get_gpu_pair(0).start);
    timed.start();
    // The six released queries are not reused: the next start makes six more.
    EXPECT_EQ(gpu.created, 12);
}

}  // namespace

namespace concurrent {

// Every call of these tests lasts exactly 2 ms: a read whose count, total,
// minimum and maximum came from different sets of calls shows at once.
bool is_whole(const profiler_stats& stats)
{
    // Right after a reset the values must all be empty together, not just the count.
    if (stats.count == 0)
        return stats.total == 0.0 && !stats.has_data() && stats.max == 0.0;
    // Three calls must give a total of 6.0. Doubles hold these multiples of 2 exactly, and usage
    // is compared with the product of the same factors, so plain equality works.
    return stats.total == 2.0 * stats.count && stats.min == 2.0 && stats.max == 2.0 && stats.last == 2.0 &&
           stats.usage == stats.total * 0.1;
}

TEST(profiler_threads, readers_see_whole_sets_of_calls_while_the_owner_measures_and_others_reset)
{
    profiler timed("draw", true, false);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&, r] {
            for (int i = 0; !done.load(); ++i) {
                // Tries both ways to read from another thread: read_state and a copy of the whole
                // profiler.
                if (!is_whole(timed.read_state().cpu) || !is_whole(profiler(timed).get_cpu_stats()))
                    torn.fetch_add(1);
                // One reader also closes periods now and then.
                if (r == 0 && i % 64 == 0)
                    timed.request_reset();
            }
        });
    }
    std::int64_t now = 0;
    for (int call = 0; call < 200000; ++call) {
        timed.start_at(now);
        now += 2 * ticks_per_ms;
        timed.stop_at(now);
    }
    done.store(true);
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(torn.load(), 0);
    // The owner's own view catches up with the last reset at its next stop.
    timed.request_reset();
    // Readers see the reset at once, before the owner has taken it in.
    EXPECT_EQ(timed.read_state().cpu.count, 0);
    run_calls(timed, {2});
    EXPECT_EQ(timed.get_cpu_stats().count, 1);
    EXPECT_EQ(timed.read_state().cpu.count, 1);
}

TEST(profiler_threads, a_profiler_switched_off_elsewhere_is_counted_by_its_owners_next_stop)
{
    profiler timed("draw", true, false);
    // A real reading, because the switch below takes its time from the real clock and the two are
    // subtracted.
    const std::int64_t began = kelo::monitoring::profiler_clock::now();
    timed.start_at(began);
    std::thread([&] { timed.set_enabled_from_other_thread(false); }).join();
    EXPECT_FALSE(timed.is_enabled());
    // The other thread only marks the switch: the call stays open and uncounted until its owner
    // stops it.
    EXPECT_TRUE(timed.is_started());
    EXPECT_EQ(timed.get_cpu_stats().count, 0);

    // Up to the switch, not to the stop an hour later.
    timed.stop_at(began + 3'600'000 * ticks_per_ms);
    EXPECT_FALSE(timed.is_started());
    EXPECT_EQ(timed.get_cpu_stats().count, 1);
    // The stop lies 3600000 ms after the start, so a shorter measure proves that the call was
    // ended at the switch.
    EXPECT_LT(timed.get_cpu_stats().last, 3'600'000.0);
    // With the call closed and the profiler off, neither a stop nor a start changes anything.
    timed.stop();
    timed.start();
    EXPECT_EQ(timed.get_cpu_stats().count, 1);
    EXPECT_FALSE(timed.is_started());
}

TEST(profiler_threads, gpu_samples_and_resets_from_other_threads_keep_the_gpu_side_whole)
{
    profiler timed("draw", true, false);
    std::atomic<bool> done{false};
    std::thread gl([&] {
        while (!done.load())
            timed.add_gpu_sample(2.0, 20.0);
    });
    int torn = 0;
    for (int i = 0; i < 20000; ++i) {
        // One read for all the checks below; separate reads could see different sets of samples.
        const profiler_stats gpu = timed.read_state().gpu;
        // A count of 0 is skipped, since a reset may just have emptied this side.
        if (gpu.count != 0 && (gpu.total != 2.0 * gpu.count || gpu.min != 2.0 || gpu.max != 2.0))
            ++torn;
        if (i % 16 == 0)
            timed.request_reset();
    }
    done.store(true);
    gl.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace concurrent
