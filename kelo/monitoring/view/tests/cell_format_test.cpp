/*
 * Checks how a profiler's statistics become the texts and colours of its nine cells. Columns 0 to
 * 4 show the CPU side as count, minimum, average, maximum and usage; columns 5 to 8 show the GPU
 * side without a count. The tests build profilers from bare numbers, then compare single cells,
 * whole rows and the colour gradient with hand-worked results. The edges covered are sides without
 * data, columns out of range, bad gradient positions and numbers too wide for a cell.
 */
#include "kelo/monitoring/view/cell_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kelo::monitoring {

namespace {

// There is no average to pass: the cells derive it as `total` / `count`.
profiler_stats stats_of(std::int32_t count, double min, double max, double total, double usage)
{
    profiler_stats stats;
    stats.count = count;
    stats.min = min;
    stats.max = max;
    stats.total = total;
    stats.usage = usage;
    return stats;
}

// Leaving out `gpu` gives default statistics, which the cells treat as a side without data.
profiler make(const profiler_stats& cpu, const profiler_stats& gpu = {})
{
    profiler made;
    made.get_cpu_stats() = cpu;
    made.get_gpu_stats() = gpu;
    return made;
}

void expect_color(const cell_color& got, const cell_color& want, const std::string& what)
{
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << what << " component " << i;
}

// Blends from `a` at 0 to `b` at 1 with alpha fixed at 1. Halfway from green to yellow is (0.45,
// 0.6, 0, 1).
cell_color between(const cell_color& a, const cell_color& b, double f)
{
    return {(1 - f) * a[0] + f * b[0], (1 - f) * a[1] + f * b[1], (1 - f) * a[2] + f * b[2], 1.0};
}

// The stops of the gradient. The count column is expected in `cell_red` instead, as it does not
// use the gradient.
const cell_color green{0.0, 0.3, 0.0, 1.0};
const cell_color yellow{0.9, 0.9, 0.0, 1.0};
const cell_color threshold_red{0.8, 0.0, 0.0, 1.0};

}  // namespace

TEST(cell_format, cells_show_the_formats_of_their_columns)
{
    const profiler both = make(stats_of(63, 0.25, 1.5, 3.0, 12.345), stats_of(63, 0.125, 0.5, 1.0, 2.25));
    // One text per column in column order, so a new column needs an entry here. The averages are
    // 3.0 / 63 = 0.0476 and 1.0 / 63 = 0.0159; 2.25 is an exact half and rounds to the even digit,
    // 2.2.
    const char* want[] = {"   63", "0.2500", "0.0476", "1.5000", "12.3", "0.1250", "0.0159", "0.5000", "2.2"};
    for (std::int32_t column = 0; column < cell_column_count; ++column)
        EXPECT_EQ(format_value(column, both), want[column]) << column;

    // A count of 0 averages over 1; counts wider than the field are not cut.
    EXPECT_EQ(format_value(2, make(stats_of(0, 0.5, 0.5, 0.75, 0))), "0.7500");
    EXPECT_EQ(format_value(0, make(stats_of(1234567, 0, 0, 0, 0))), "1234567");
    // Columns outside 0 to 8 give a dash instead of reading past the nine.
    EXPECT_EQ(format_value(9, both), "-");
    EXPECT_EQ(format_value(-1, both), "-");
}

TEST(cell_format, a_side_without_data_shows_a_black_dash)
{
    // The GPU count is 0 and its values still show, so a count of 0 is not what marks a side as
    // empty.
    const profiler gpu_only = make(profiler_stats{}, stats_of(0, 0.125, 0.5, 1.0, 60.0));
    const row_cells cells = make_row_cells(gpu_only);
    for (std::size_t column = 0; column < 5; ++column) {
        EXPECT_EQ(cells.texts[column], "-") << column;
        expect_color(cells.colors[column], cell_black, "column " + std::to_string(column));
    }
    EXPECT_EQ(cells.texts[5], "0.1250");
    EXPECT_EQ(cells.texts[8], "60.0");
    expect_color(cells.colors[8], threshold_red, "gpu usage 60");

    const row_cells cpu_only = make_row_cells(make(stats_of(5, 0.01, 0.02, 0.05, 1.0)));
    for (std::size_t column = 5; column < 9; ++column)
        EXPECT_EQ(cpu_only.texts[column], "-") << column;

    // A minimum just under the no-data mark still counts as data.
    EXPECT_EQ(format_value(1, make(stats_of(1, 2147483646.0, 0, 0, 0))), "2.15e+09");
    // The mark is this exact minimum, and it wins even though the count is 1.
    EXPECT_EQ(format_value(1, make(stats_of(1, 2147483647.0, 0, 0, 0))), "-");

    // Cells that are missing show "...", distinct from the "-" of a side known to have no data.
    const row_cells missing = make_missing_cells();
    for (std::size_t column = 0; column < 9; ++column) {
        EXPECT_EQ(missing.texts[column], "...");
        expect_color(missing.colors[column], cell_black, "missing");
    }
}

TEST(cell_format, cells_are_coloured_by_count_time_and_usage)
{
    struct case_ {
        const char* what;
        std::int32_t column;
        profiler_stats cpu;
        cell_color want;
    };
    // Times turn yellow at 0.1 ms and red at 1 ms: 0.55 lies (0.55 - 0.1) / 0.9 = 0.5 of the way
    // between. The average case is 8 / 2 = 4 ms, past the end, and stays red. Usage turns yellow
    // at 15, and 25 lies 10 / 35 = 0.2 / 0.7 of the way to red at 50.
    const case_ cases[] = {
        {"63 calls", 0, stats_of(63, 0, 0, 0, 0), cell_red},
        {"62 calls", 0, stats_of(62, 0, 0, 0, 0), cell_black},
        {"max 0.05 ms", 3, stats_of(1, 0, 0.05, 0, 0), between(green, yellow, 0.5)},
        {"max 0.55 ms", 3, stats_of(1, 0, 0.55, 0, 0), between(yellow, threshold_red, 0.5)},
        {"min 0.1 ms", 1, stats_of(1, 0.1, 0, 0, 0), yellow},
        {"average 4 ms", 2, stats_of(2, 0, 0, 8, 0), threshold_red},
        {"usage 25 %", 4, stats_of(1, 0, 0, 0, 25), between(yellow, threshold_red, 0.2 / 0.7)},
        {"usage 15 %", 4, stats_of(1, 0, 0, 0, 15), yellow},
        {"usage 0 %", 4, stats_of(1, 0, 0, 0, 0), green},
        {"negative time", 1, stats_of(1, -5, 0, 0, 0), green},
    };
    for (const auto& c : cases)
        expect_color(get_color(c.column, make(c.cpu)), c.want, c.what);

    // The scale divides both the value and the threshold; none above 0 is 1.
    expect_color(get_color(3, make(stats_of(1, 0, 1.0, 0, 0)), {10.0, 0.1}), between(yellow, threshold_red, 0.09 / 0.99),
                 "scaled max");
    // With the scale of 10 above, 1.0 becomes 0.1 and the threshold 0.01, hence (0.1 - 0.01) / (1
    // - 0.01). Here a scale of 0 acts as 1, so 0.05 is again half the threshold.
    expect_color(get_color(3, make(stats_of(1, 0, 0.05, 0, 0)), {0.0, 0.1}), between(green, yellow, 0.5),
                 "no scale");
}

TEST(cell_format, the_gradient_runs_green_yellow_red_and_ignores_bad_positions)
{
    struct case_ {
        double v;
        double t;
        cell_color want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Positions past 1 stay red; negative ones and NaN give green. A position equal to the
    // threshold is yellow even where the threshold is 0 or 1 and one half of the gradient has no
    // width.
    const case_ cases[] = {
        {0.0, 0.1, green},   {0.1, 0.1, yellow}, {1.0, 0.1, threshold_red},    {7.0, 0.1, threshold_red},
        {-1.0, 0.1, green},  {nan, 0.1, green},  {0.5, 1.0, between(green, yellow, 0.5)},
        {1.0, 1.0, yellow},  {0.0, 0.0, yellow},
    };
    for (const auto& c : cases)
        expect_color(value_to_color(c.v, c.t), c.want, std::to_string(c.v) + " / " + std::to_string(c.t));
}

TEST(cell_format, a_value_too_wide_for_its_cell_shows_in_a_short_form)
{
    struct case_ {
        const char* what;
        std::int32_t column;
        profiler_stats stats;
        const char* text;
    };
    const double huge = 1e308;
    // Ten characters still fit, as "99999.9999" and "2147483647" show. The lowest count would need
    // eleven and so takes the short form; it is written as a subtraction because 2147483648 does
    // not fit an int.
    const case_ cases[] = {
        {"largest maximum", 3, stats_of(1, 1.0, huge, 1.0, 1.0), "1e+308"},
        {"largest average", 2, stats_of(1, 1.0, 1.0, huge, 1.0), "1e+308"},
        {"negative maximum", 3, stats_of(1, 1.0, -huge, 1.0, 1.0), "-1e+308"},
        {"tiny negative minimum", 1, stats_of(1, -1.23456e-300, 1.0, 1.0, 1.0), "-0.0000"},
        {"large usage", 4, stats_of(1, 1.0, 1.0, 1.0, 123456789.25), "1.23e+08"},
        {"widest ordinary time", 3, stats_of(1, 1.0, 99999.99994, 1.0, 1.0), "99999.9999"},
        {"widest count", 0, stats_of(2147483647, 1.0, 1.0, 1.0, 1.0), "2147483647"},
        {"count below zero", 0, stats_of(-2147483647 - 1, 1.0, 1.0, 1.0, 1.0), "-2.15e+09"},
    };
    for (const auto& c : cases) {
        const std::string text = format_value(c.column, make(c.stats));
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_LE(text.size(), cell_text_limit) << c.what;
    }
    // The largest double in every column of both sides.
    const profiler_stats extreme = stats_of(1, 1.0, std::numeric_limits<double>::max(), -huge, huge);
    // The minimum of 1.0 keeps both sides counted as having data; otherwise the cells would be
    // dashes and the width check would prove nothing.
    const profiler both = make(extreme, extreme);
    for (std::int32_t column = 0; column < cell_column_count; ++column)
        EXPECT_LE(format_value(column, both).size(), cell_text_limit) << column;
}

}  // namespace kelo::monitoring
