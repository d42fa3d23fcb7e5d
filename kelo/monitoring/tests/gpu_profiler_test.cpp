/*
 * Checks the arithmetic behind the GPU figures with plain numbers, then drives the gpu_profiler
 * singleton through real GL windows. In the window tests a buffer swap is what moves the profiler
 * on: queries are read and samples counted as a result of it, so the expected values are tied to
 * exact numbers of swaps. The fixture gives each of its tests a new singleton, and the later tests
 * cover switching to another context and destroying the main one.
 */
#include "kelo/gl/engine.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/monitoring/gl_gpu_query.h"
#include "kelo/monitoring/gpu_frame_figures.h"
#include "kelo/monitoring/gpu_profiler.h"
#include "kelo/monitoring/profiler.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kelo::monitoring::compute_frame_figures;
using kelo::monitoring::compute_sample_ms;
using kelo::monitoring::gpu_profiler;
using kelo::monitoring::profiler;
using kelo::test::gl_test_window;
using kelo::test::log_capture;

TEST(gpu_frame_figures, frame_time_and_latency_come_from_nanosecond_differences)
{
    // The first value minus the third is 17,000,000 ns, the frame time of 17 ms; the first minus
    // the second is 1,500,000 ns, the latency of 1.5 ms.
    const auto figures = compute_frame_figures(5'000'000'000, 4'998'500'000, 4'983'000'000);
    EXPECT_DOUBLE_EQ(figures.frame_ms, 17.0);
    EXPECT_DOUBLE_EQ(figures.latency_ms, 1.5);
}

TEST(gpu_frame_figures, the_first_frame_read_has_no_frame_time_instead_of_the_time_since_the_gpu_epoch)
{
    // A third value of 0 means no earlier frame was read. Subtracting it anyway would report a
    // frame of 5000 ms; the latency does not need it and still comes out as 1 ms.
    const auto first = compute_frame_figures(5'000'000'000, 4'999'000'000, 0);
    EXPECT_EQ(first.frame_ms, 0.0);
    EXPECT_DOUBLE_EQ(first.latency_ms, 1.0);
    const auto empty = compute_frame_figures(0, 0, 0);
    EXPECT_EQ(empty.frame_ms, 0.0);
    EXPECT_EQ(empty.latency_ms, 0.0);
}

TEST(gpu_frame_figures, a_sample_is_dropped_only_when_its_end_reads_before_its_start)
{
    EXPECT_DOUBLE_EQ(*compute_sample_ms(1'000'000, 3'500'000), 2.5);
    EXPECT_EQ(*compute_sample_ms(0, 0), 0.0);  // neither available yet
    // An end of 0 lies before the start, so the result is empty rather than a negative duration.
    // Equal values, as in the line above, still count as a sample of 0 ms.
    EXPECT_FALSE(compute_sample_ms(3'000'000, 0));
}

class gpu_profiler_test : public testing::Test {
protected:
    // The singleton outlives a single test, so it is destroyed on both sides: no profiler list,
    // wait time or report time carries over.
    void SetUp() override { gpu_profiler::destroy_instance(); }
    void TearDown() override { gpu_profiler::destroy_instance(); }
    gpu_profiler& gpu() { return *gpu_profiler::instance(); }
};

TEST_F(gpu_profiler_test, long_waits_for_the_frame_timestamp_are_reported_at_most_every_three_seconds)
{
    struct step {
        double wait_ms;
        std::int64_t now_ms;
        bool reported;
    };
    // A report needs both a long enough wait and enough time since the last one. 0.1 ms is silent
    // with no report before it; 2.5 ms reports at 10,001. 7 ms comes 1,999 ms later and is silent
    // despite its length, while 0.2 ms at 13,001 is exactly 3,000 ms later and reports.
    const step steps[] = {
        {0.1, 10'000, false}, {2.5, 10'001, true}, {7.0, 12'000, false}, {0.05, 13'000, false}, {0.2, 13'001, true},
    };
    for (const step& s : steps) {
        // A new capture per step, so the count below covers this call alone.
        log_capture capture;
        gpu().note_wait(s.wait_ms, s.now_ms);
        EXPECT_EQ(gpu().get_wait_ms(), s.wait_ms);
        const auto messages = capture.take();
        ASSERT_EQ(messages.size(), s.reported ? 1u : 0u) << s.wait_ms << " at " << s.now_ms;
        if (s.reported) {
            EXPECT_EQ(messages[0].level, kelo::log_level::info);
        }
        if (s.wait_ms == 2.5) {
            EXPECT_EQ(messages[0].message, "Long time waiting for queries: 2.500 ms\n\n(Note: This issue may have been "
                                           "triggered several times.)");
        }
    }
}

TEST_F(gpu_profiler_test, it_lists_gpu_timed_profilers_from_their_construction_to_their_destruction)
{
    gpu();
    {
        profiler timed("draw", true, true);
        profiler cpu_only("update", true, false);
        EXPECT_EQ(gpu().get_profiler_count(), 1u);
    }
    EXPECT_EQ(gpu().get_profiler_count(), 0u);
    // Here the profiler is still alive when clear empties the list, so its destructor later runs
    // with the list already cleared.
    profiler kept("draw", true, true);
    gpu().clear();
    EXPECT_EQ(gpu().get_profiler_count(), 0u);
}

// One frame of a GL program: the measured call, then the swap.
void run_frame(gl_test_window& window, profiler* timed)
{
    if (timed != nullptr)
        timed->start();
    glClear(GL_COLOR_BUFFER_BIT);
    kelo::gl::engine::instance()->draw_rect(-1, -1, 2, 2);
    if (timed != nullptr)
        timed->stop();
    // A failed ASSERT leaves only this helper, not the calling test, which goes on to its next
    // line.
    ASSERT_TRUE(window.context().swap_buffers());
}

std::uint64_t read_result(const std::shared_ptr<kelo::monitoring::gpu_query>& query)
{
    std::uint64_t value = 0;
    // GL_QUERY_RESULT makes GL wait until the result is available, so the value read is final.
    dynamic_cast<kelo::monitoring::gl_gpu_query&>(*query).get().get_result(GL_QUERY_RESULT, &value);
    return value;
}

TEST_F(gpu_profiler_test, a_call_measured_in_one_frame_is_counted_two_swaps_later_and_one_sample_comes_each_frame)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    gpu();
    profiler timed("draw", true, true);
    ASSERT_TRUE(gpu().is_main_context_current());  // the window swapped once

    timed.start();
    glClear(GL_COLOR_BUFFER_BIT);
    timed.stop();
    // Holding the pair's queries here lets the test recognise them after they have moved to
    // another slot, and read them itself later.
    const auto measured = timed.get_gpu_pair(0);
    ASSERT_TRUE(measured.start && measured.end);
    ASSERT_TRUE(window.context().swap_buffers());
    EXPECT_EQ(timed.get_gpu_stats().count, 1);  // the pairs primed by the first start
    // The second swap: the measured pair has reached slot 2 but its time is not counted yet. The
    // third swap below counts it, two after the one that ended its frame.
    run_frame(window, nullptr);
    EXPECT_EQ(timed.get_gpu_stats().count, 2);
    EXPECT_EQ(timed.get_gpu_pair(2).start, measured.start);

    run_frame(window, nullptr);
    // A reference, so the checks in the loop below see each new sample.
    const auto& stats = timed.get_gpu_stats();
    EXPECT_EQ(stats.count, 3);
    // Both queries hold nanoseconds; the factor turns their difference into milliseconds.
    EXPECT_DOUBLE_EQ(stats.last, (read_result(measured.end) - read_result(measured.start)) * 0.000001);

    // Started once, it keeps being sampled from its stored pairs.
    for (int frame = 4; frame <= 6; ++frame) {
        // The profiler runs in frames 4 and 6 but not in 5, and the count must still rise by one
        // each time.
        run_frame(window, frame % 2 == 0 ? &timed : nullptr);
        EXPECT_EQ(stats.count, frame);
        EXPECT_TRUE(std::isfinite(stats.usage)) << frame;
        EXPECT_GE(stats.usage, 0.0) << frame;
    }
    EXPECT_TRUE(stats.has_data());
    EXPECT_GT(gpu().get_gpu_frame_ms(), 0.0);
    EXPECT_TRUE(std::isfinite(gpu().get_gpu_frame_ms()));
    EXPECT_TRUE(std::isfinite(gpu().get_latency_ms()));
}

TEST_F(gpu_profiler_test, the_frame_figures_stay_zero_until_two_frame_timestamps_were_read)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    gpu();
    // The first timestamp is read only at the third swap, and with none before it there is no
    // difference to report.
    for (int frame = 1; frame <= 3; ++frame) {
        run_frame(window, nullptr);
        EXPECT_EQ(gpu().get_gpu_frame_ms(), 0.0) << frame;
    }
    run_frame(window, nullptr);  // reads the timestamp of frame 2 after that of frame 1
    EXPECT_GT(gpu().get_gpu_frame_ms(), 0.0);
    // A wide bound of one minute: it does not judge speed, but would catch a timestamp taken for a
    // duration.
    EXPECT_LT(gpu().get_gpu_frame_ms(), 60'000.0);
}

TEST_F(gpu_profiler_test, a_profiler_never_started_gives_no_sample)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    gpu();
    // Without a first start no pairs are primed, so there is nothing to sample, although the
    // profiler is registered.
    profiler idle("idle", true, true);
    for (int frame = 0; frame < 4; ++frame)
        run_frame(window, nullptr);
    EXPECT_EQ(idle.get_gpu_stats().count, 0);
    EXPECT_FALSE(idle.get_gpu_stats().has_data());
}

TEST_F(gpu_profiler_test, hook_jobs_with_another_context_than_the_main_one_current_do_nothing)
{
    gl_test_window main_window;
    KELO_REQUIRE_GL_WINDOW(main_window);
    gpu();
    profiler timed("draw", true, true);
    run_frame(main_window, &timed);
    gl_test_window other;
    ASSERT_TRUE(other.ready());
    // Opening the second window changed which context swapped last, so the first is made current
    // and swapped again to become the main one.
    ASSERT_TRUE(main_window.context().make_current());
    run_frame(main_window, &timed);  // the main context is the one that swapped last
    const int count = timed.get_gpu_stats().count;
    ASSERT_TRUE(other.context().make_current());
    EXPECT_FALSE(gpu().is_main_context_current());
    // Taken before the three jobs run: an unchanged query in slot 2 and an unchanged count show
    // that they neither moved the pairs nor added a sample.
    const auto pair_2 = timed.get_gpu_pair(2).start;
    gpu().issue_frame_query();
    gpu().collect_results();
    gpu().reset_queries();
    EXPECT_EQ(timed.get_gpu_pair(2).start, pair_2);
    EXPECT_EQ(timed.get_gpu_stats().count, count);

    timed.start();  // not the main context: CPU only
    EXPECT_FALSE(timed.is_gpu_pending());
    timed.stop();
}

TEST_F(gpu_profiler_test, destroying_the_main_context_releases_the_profilers_queries)
{
    gpu();
    // Declared outside the window's scope, so the profiler outlives the context and its queries
    // have to be released by the context's end, not by its own destructor.
    profiler timed("draw", true, true);
    {
        gl_test_window window;
        KELO_REQUIRE_GL_WINDOW(window);
        run_frame(window, &timed);
        EXPECT_TRUE(timed.get_gpu_pair(0).start);
        // Starts just before the destruction, so only assertions logged by that step are counted.
        log_capture capture;
        window.window().destroy();
        EXPECT_EQ(capture.count_containing("KELO_ASSERT"), 0);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(timed.get_gpu_pair(i).start) << i;
        EXPECT_FALSE(timed.get_gpu_pair(i).end) << i;
    }
}

}  // namespace
