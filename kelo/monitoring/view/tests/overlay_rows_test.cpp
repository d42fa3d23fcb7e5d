/*
 * Builds small profiler trees with known call counts and times and checks the overlay rows, cells,
 * colours and GPU line made from them. The helpers nest profilers into entries, and
 * make_overlay_rows flattens these into rows, using the period's two lengths as the divisors for
 * the CPU and GPU shares.
 */
#include "kelo/monitoring/view/overlay_rows.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelo::monitoring {

namespace {

// Each call adds the same time, so minimum, maximum and average agree and the total is calls times
// time. With 0 calls the statistics stay untouched.
std::shared_ptr<profiler> cpu_gpu_timed(const std::string& name, std::int32_t cpu_calls, double cpu_ms, std::int32_t gpu_calls,
                                double gpu_ms)
{
    auto made = std::make_shared<profiler>(name, true, false);
    for (std::int32_t i = 0; i < cpu_calls; ++i)
        made->get_cpu_stats().add(cpu_ms);
    for (std::int32_t i = 0; i < gpu_calls; ++i)
        made->get_gpu_stats().add(gpu_ms);
    return made;
}

overlay_entry entry(std::shared_ptr<profiler> source, std::vector<overlay_entry> children = {})
{
    return {std::move(source), std::move(children)};
}

}  // namespace

TEST(overlay_rows, rows_follow_the_tree_depth_first_with_their_indent)
{
    const std::vector<overlay_entry> threads{
        entry(cpu_gpu_timed("4242", 0, 0, 0, 0),
              {entry(cpu_gpu_timed("Frame", 2, 1.0, 0, 0),
                     {entry(cpu_gpu_timed("Draw", 2, 0.5, 0, 0), {entry(cpu_gpu_timed("Mesh", 1, 0.25, 0, 0))})}),
               entry(cpu_gpu_timed("Idle", 1, 1.0, 0, 0))}),
        entry(cpu_gpu_timed("17", 0, 0, 0, 0))};
    overlay_period period;
    period.elapsed_ms = 1000.0;
    const auto rows = make_overlay_rows(threads, period);
    ASSERT_EQ(rows.size(), 6u);
    const char* names[] = {"4242", "Frame", "Draw", "Mesh", "Idle", "17"};
    const int depths[] = {0, 1, 2, 3, 1, 0};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, names[i]);
        EXPECT_EQ(rows[i].depth, depths[i]);
        // Thread roots show their name alone.
        EXPECT_EQ(rows[i].cells.size(), depths[i] == 0 ? 0u : 9u) << names[i];
    }
    // Mesh has depth 3, at 15 pixels a level: 45 for the indent, and the remaining 355 of 400 for
    // the name.
    EXPECT_EQ(rows[3].indent_width(), 45);
    EXPECT_EQ(rows[3].name_width(), 355);
    EXPECT_EQ(rows[0].indent_width(), 0);
    EXPECT_EQ(rows[0].name_width(), 400);
}

TEST(overlay_rows, cells_show_the_period_statistics)
{
    overlay_period period;
    period.elapsed_ms = 10.0;
    period.gpu_frame_ms = 4.0;
    const auto rows = make_overlay_rows(
        {entry(cpu_gpu_timed("t", 0, 0, 0, 0), {entry(cpu_gpu_timed("Draw", 2, 1.5, 2, 1.0)), entry(cpu_gpu_timed("Idle", 0, 0, 0, 0))})},
        period);
    ASSERT_EQ(rows.size(), 3u);
    const auto& draw = rows[1].cells;
    // The CPU share is the total against the elapsed time: 2 calls of 1.5 ms are 3 of 10 ms, or
    // 30.0. The GPU share sets the 1.0 ms of one call against the 4 ms frame, which gives 25.0;
    // the total of 2 ms would give 50.0.
    const char* texts[] = {"    2", "  1.5000", "  1.5000", "  1.5000", "30.0   ",
                           "  1.0000", "  1.0000", "  1.0000", "25.0   "};
    const int widths[] = {40, 80, 80, 80, 40, 80, 80, 80, 40};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(draw[i].text, texts[i]) << i;
        EXPECT_EQ(draw[i].width, widths[i]) << i;
    }
    EXPECT_EQ(draw[4].h_align, 2);
    // No call: the average is the total itself, the minimum has no value, and
    // the GPU side shows four centred "-".
    const auto& idle = rows[2].cells;
    EXPECT_EQ(idle[0].text, "    0");
    EXPECT_EQ(idle[1].text, "-");
    EXPECT_EQ(idle[2].text, "  0.0000");
    for (std::size_t i = 5; i < 9; ++i) {
        EXPECT_EQ(idle[i].text, "-") << i;
        EXPECT_EQ(idle[i].h_align, 0) << i;
        EXPECT_FALSE(idle[i].color.has_value()) << i;
    }
}

TEST(overlay_rows, a_period_or_frame_of_no_length_shows_a_dash_not_infinity)
{
    overlay_period period;  // elapsed 0, GPU frame 0
    const auto rows = make_overlay_rows({entry(cpu_gpu_timed("t", 0, 0, 0, 0), {entry(cpu_gpu_timed("Draw", 1, 2.0, 1, 1.0))})}, period);
    ASSERT_EQ(rows.size(), 2u);
    // Cells 4 and 8 are the CPU and GPU shares, whose divisors are both 0 here.
    EXPECT_EQ(rows[1].cells[4].text, "-");
    EXPECT_EQ(rows[1].cells[8].text, "-");
    // A zero frame time gives a dash when the first argument is true and a plain 0 when it is
    // false.
    EXPECT_EQ(make_gpu_line(true, 0.0, 0.5, 0.25), "GPU - frame: 0.0 ms (- fps)  latency: 0.500 ms  wait: 0.250 ms");
    EXPECT_EQ(make_gpu_line(false, 0.0, 0.0, 0.0), "GPU - frame: 0.0 ms (0 fps)  latency: 0.000 ms  wait: 0.000 ms");
    // 1000 / 16.0 is 62.5 frames a second, shown as 62.
    EXPECT_EQ(make_gpu_line(true, 16.0, 1.0, 0.0), "GPU - frame: 16.0 ms (62 fps)  latency: 1.000 ms  wait: 0.000 ms");
}

TEST(overlay_rows, counts_from_63_and_shares_are_coloured)
{
    EXPECT_EQ(make_count_cell(63, 40).color, cell_red);
    EXPECT_FALSE(make_count_cell(62, 40).color.has_value());
    // A share is coloured at twice its value, so 0.15 takes the colour of 0.3.
    EXPECT_EQ(make_usage_cell(0.15, 40).color, value_to_color(0.3, 0.3));
    cell_scale scale;
    scale.scale = 2.0;
    scale.threshold = 0.1;
    // Value and threshold are both divided by the scale: 0.2 / 2 is 0.1 and 0.1 / 2 is 0.05.
    EXPECT_EQ(make_time_cell(0.2, 80, scale).color, value_to_color(0.1, 0.05));
    scale.scale = 0.0;  // not above 0: counts as 1
    EXPECT_EQ(make_time_cell(0.2, 80, scale).color, value_to_color(0.2, 0.1));
}

}  // namespace kelo::monitoring
