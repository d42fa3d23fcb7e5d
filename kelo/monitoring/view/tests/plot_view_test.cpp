/*
 * Checks how curves of profiler values are kept and how they become pixels. The plot_view tests
 * add a curve by id, feed it live samples or a recording, and read back the values of the column
 * chosen. The plot_geometry tests check the functions that turn such values into points, grid
 * lines and ranges of visible steps. A sample's index is its step across the area, so both halves
 * must count steps alike. A curve has to be added before it is updated or filled.
 */
#include "kelo/monitoring/view/plot_view.h"

#include "kelo/monitoring/view/plot_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelo::monitoring {

namespace {

profiler with_cpu(std::uint32_t id, std::int32_t count, double usage)
{
    profiler made;
    made.set_id(id);
    made.get_cpu_stats().count = count;
    made.get_cpu_stats().min = 1.0;
    made.get_cpu_stats().usage = usage;
    return made;
}

// The recorded counterpart of with_cpu: cpu[1] and cpu[4] take the places of min and usage, and
// gpu[1] gets the empty minimum, for a line without GPU samples.
recorded_profiler line_of(std::uint32_t id, std::int32_t count, double usage)
{
    recorded_profiler line;
    line.id = id;
    line.count = count;
    line.cpu[1] = 1.0;  // min
    line.cpu[4] = usage;
    line.gpu[1] = profiler_stats::empty_min;
    return line;
}

recording_frame recorded_frame_of(std::vector<recorded_profiler> lines)
{
    recording_frame frame;
    frame.merge(lines);
    return frame;
}

}  // namespace

TEST(plot_view, curves_take_palette_colours_by_their_number)
{
    plot_view plots;
    plot_color color{};
    // Each add overwrites color, so after the loop it is that of the thirteenth curve, number 12.
    // The next curve, number 13, wraps to entry 0.
    for (std::uint32_t id = 0; id < 13; ++id)
        ASSERT_TRUE(plots.add(id, color));
    EXPECT_EQ(color, plot_palette()[12]);
    ASSERT_TRUE(plots.add(13, color));
    EXPECT_EQ(color, plot_palette()[0]);

    // Reset first, so that the refused duplicate can be seen to leave the caller's colour
    // untouched.
    color = {};
    EXPECT_FALSE(plots.add(13, color));
    EXPECT_EQ(color, (plot_color{}));

    // After a removal the next colour is that of the new count.
    plots.remove(3);
    ASSERT_TRUE(plots.add(100, color));
    // 14 curves less one is 13, which wraps to entry 0. The colour follows the count and not the
    // id: 100 would wrap to entry 9.
    EXPECT_EQ(color, plot_palette()[0]);
    EXPECT_NE(plots.get_flags() & plot_view::flag_curves, 0u);
}

TEST(plot_view, live_samples_fill_a_ring_of_one_hundred)
{
    plot_view plots;
    plot_color color{};
    plots.add(7, color);
    plots.update(8, with_cpu(8, 1, 1.0));  // not plotted: ignored
    // Samples 1 and 2 fall out of the ring: sample 3 has usage 3 * 0.5 = 1.5 and sample 102 has
    // 51.
    for (int i = 1; i <= 102; ++i)
        plots.update(7, with_cpu(7, i, i * 0.5));
    const auto shown = plots.get_shown_curves();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].samples.size(), 100u);
    // Column 4 (usage) is shown: the oldest kept sample is the third.
    EXPECT_EQ(shown[0].samples.front(), 1.5);
    EXPECT_EQ(shown[0].samples.back(), 51.0);

    plots.set_column(0);
    EXPECT_EQ(plots.get_y_max(), 1000.0);
    EXPECT_EQ(plots.get_shown_curves()[0].samples.back(), 102.0);
    plots.set_column(2);
    EXPECT_EQ(plots.get_y_max(), 50.0);
    plots.set_column(5);
    EXPECT_EQ(plots.get_y_max(), 100.0);
    EXPECT_EQ(plots.get_shown_curves()[0].samples.back(), 0.0);  // no GPU data
}

TEST(plot_view, a_recorded_curve_has_a_zero_where_a_frame_lacks_the_profiler)
{
    plot_view plots;
    plot_color color{};
    plots.add(7, color);
    const recording_frames frames(std::vector<recording_frame>{
        recorded_frame_of({line_of(7, 2, 10.0)}), recorded_frame_of({line_of(9, 1, 1.0)}),
        recorded_frame_of({line_of(7, 4, 30.0), line_of(9, 1, 1.0)})});
    plots.fill_from_recording(7, frames);
    EXPECT_EQ(plots.get_shown_curves()[0].samples, (std::vector<double>{10.0, 0.0, 30.0}));
    plots.set_column(0);
    EXPECT_EQ(plots.get_shown_curves()[0].samples, (std::vector<double>{2.0, 0.0, 4.0}));

    // The cursor on frame 1 stands over the zero, through the middle of the
    // column the zero's point starts.
    const plot_area area{10, 20, 300, 100};
    // Three samples across 300 pixels make steps of 100, so sample 1 starts at x = 10 + 100 = 110.
    // Its zero lies on the last row, 20 + 99 + 0.5 = 119.5. plot_cursor_column counts from the
    // area's left edge, hence 100.
    const auto points = plot_curve_points(plots.get_shown_curves()[0].samples, area, 0.0, 10.0);
    const auto cursor = plot_cursor(3, 1.0f, area);
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ((*cursor)[0], (plot_point{110.5f, 120.0f}));
    EXPECT_EQ((*cursor)[1], (plot_point{110.5f, 20.0f}));
    EXPECT_EQ(points[1], (plot_point{110.0f, 119.5f}));
    EXPECT_EQ(plot_cursor_column(3, 1.0f, area), 100);

    // A recording without frames leaves empty series that draw nothing and
    // become a live ring again with the next sample.
    plots.fill_from_recording(7, {});
    EXPECT_TRUE(plots.get_shown_curves()[0].samples.empty());
    EXPECT_FALSE(plot_cursor(0, 0.0f, area).has_value());
    plots.update(7, with_cpu(7, 5, 1.0));
    const auto revived = plots.get_shown_curves()[0].samples;
    ASSERT_EQ(revived.size(), 100u);
    EXPECT_EQ(revived.back(), 5.0);
}

TEST(plot_geometry, points_stick_to_the_areas_edge_rows_and_nothing_divides_by_zero)
{
    // A step is the width divided by the samples in whole pixels: 40 / 4 = 10, but 40 / 100 = 0,
    // which puts a hundred points at x = 0. Points lie in the middle of a row: 25 of 100 is row
    // 75, so 75.5; 0 would be row 100 and is held to row 99.
    const plot_area area{0, 0, 40, 100};
    struct case_ {
        const char* what;
        std::vector<double> samples;
        double y_min;
        double y_max;
        std::vector<plot_point> want;
    };
    const case_ cases[] = {
        {"in range", {0.0, 50.0, 100.0, 25.0}, 0, 100, {{0, 99.5}, {10, 50.5}, {20, 0.5}, {30, 75.5}}},
        {"clamped", {-5.0, 250.0}, 0, 100, {{0, 99.5}, {20, 0.5}}},
        {"offset range", {15.0}, 10, 20, {{0, 50.5}}},
        {"no samples", {}, 0, 100, {}},
        {"empty range", {1.0, 2.0}, 5, 5, {}},
        {"infinite range", {1.0}, 0, std::numeric_limits<double>::infinity(), {}},
        {"too narrow", std::vector<double>(100, 100.0), 0, 100, std::vector<plot_point>(100, plot_point{0, 0.5})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plot_curve_points(c.samples, area, c.y_min, c.y_max), c.want) << c.what;

    // Ten lines over 100 pixels lie 10 apart, the first one step below the top: 10 + 10 + 0.5. The
    // tenth would be row 110 and is held to row 109.
    const auto grid = plot_grid({5, 10, 50, 100}, 10);
    ASSERT_EQ(grid.size(), 10u);
    EXPECT_EQ(grid[0][0], (plot_point{5, 20.5}));
    EXPECT_EQ(grid[9][1], (plot_point{55, 109.5}));
    EXPECT_TRUE(plot_grid({0, 0, 50, 100}, 0).empty());
}

TEST(plot_geometry, only_the_steps_on_screen_and_one_beyond_each_side_are_drawn)
{
    // 8 pixels a step: step s stands at column 10 + 8 s.
    const plot_area area{10, 0, 800, 100};
    struct case_ {
        const char* what;
        std::size_t steps;
        std::int32_t x0;
        std::int32_t x1;
        step_range want;
    };
    // A range is a first step and a count. From 410 to 490, steps 50 to 59 are on screen and 49
    // and 60 join them: {49, 12}. With 1000 steps in 800 pixels a step is 0 pixels wide, so
    // columns cannot tell steps apart and the range stays whole.
    const case_ cases[] = {
        {"all on screen", 100, 10, 810, {0, 100}},
        {"the middle", 100, 410, 490, {49, 12}},
        {"between two steps", 100, 413, 420, {50, 3}},
        {"left of the curve", 100, 0, 5, {0, 1}},
        {"right of the curve", 100, 900, 1000, {}},
        {"nothing on screen", 100, 500, 500, {}},
        {"steps sharing one column", 1000, 400, 410, {0, 1000}},
        {"no steps", 0, 10, 810, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(visible_steps(c.steps, area, c.x0, c.x1), c.want) << c.what;

    // Part of a curve stands where the whole would put it.
    const std::vector<double> whole{0.0, 10.0, 50.0, 100.0};
    const auto all = plot_curve_points(whole, {0, 0, 40, 100}, 0.0, 100.0);
    // The 2 is the number of the first step given and the 4 the length of the whole curve, which
    // sets the spacing of 10 pixels.
    EXPECT_EQ(plot_curve_points({50.0, 100.0}, 2, 4, {0, 0, 40, 100}, 0.0, 100.0),
              (std::vector<plot_point>{all[2], all[3]}));
}

TEST(plot_view, a_recorded_curve_gives_a_drawing_only_the_steps_it_asks_for)
{
    plot_view plots;
    plot_color color{};
    plots.add(7, color);
    std::vector<recording_frames::filled_frame> filled;
    // The values are 6, 1 and 3; the + 1 keeps a filled frame apart from the 0 that a gap reads
    // as.
    for (std::size_t frame : {5u, 500000u, 500002u})
        filled.push_back({frame, recorded_frame_of({line_of(7, 1, static_cast<double>(frame % 1000 + 1))})});
    plots.fill_from_recording(7, recording_frames(1000000, filled));
    // The nine values of each of the three frames that hold the profiler.
    EXPECT_EQ(plots.get_sample_count(), 27u);

    // The callback is told the curve's full length and names the steps it wants. Steps 499999 to
    // 500003 meet two filled frames, which gives 0, 1, 0, 3, 0.
    const auto shown = plots.get_shown_curves([](std::size_t steps) {
        EXPECT_EQ(steps, 1000000u);
        return step_range{499999, 5};
    });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].steps, 1000000u);
    EXPECT_EQ(shown[0].first, 499999u);
    EXPECT_EQ(shown[0].samples, (std::vector<double>{0.0, 1.0, 0.0, 3.0, 0.0}));

    // Past the end of the recording nothing is made up.
    const auto tail = plots.get_shown_curves([](std::size_t) { return step_range{999998, 10}; });
    EXPECT_EQ(tail[0].samples.size(), 2u);
    // A live sample does not touch a recorded curve.
    plots.update(7, with_cpu(7, 3, 80.0));
    EXPECT_EQ(plots.get_sample_count(), 27u);
}

}  // namespace kelo::monitoring
