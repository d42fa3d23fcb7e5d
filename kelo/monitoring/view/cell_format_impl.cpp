/*
 * Turns one profiler's CPU and GPU statistics into the texts and colours of a table row.
 * format_value and get_color both start from side_of, which maps a column to its side and gives
 * null without data, so the text "-" and plain black come together. Time columns then pick their
 * value through time_of, and time and usage colours run through value_to_color. Nothing is kept
 * between calls.
 */
#include "kelo/monitoring/view/cell_format.h"

#include "kelo/string_utils.h"

#include <algorithm>
#include <cmath>

namespace kelo::monitoring {

namespace {

constexpr cell_color green{0.0, 0.3, 0.0, 1.0};
constexpr cell_color yellow{0.9, 0.9, 0.0, 1.0};
constexpr cell_color red{0.8, 0.0, 0.0, 1.0};
// A usage of 15 gives 0.3, the threshold, and shows yellow; 50 gives 1.0 and shows full red.
constexpr double usage_factor = 0.02;
constexpr double usage_threshold = 0.3;

cell_color mix(const cell_color& from, const cell_color& to, double f)
{
    // The negated test also catches NaN, which fails every ordering comparison, and turns it into
    // 0.
    if (!(f > 0.0))
        f = 0.0;
    f = std::min(f, 1.0);
    return {(1.0 - f) * from[0] + f * to[0], (1.0 - f) * from[1] + f * to[1], (1.0 - f) * from[2] + f * to[2], 1.0};
}

// The side a column shows, when that side has data: null otherwise.
const profiler_stats* side_of(std::int32_t column, const profiler& source)
{
    if (column >= 0 && column < 5 && source.get_cpu_stats().has_data())
        return &source.get_cpu_stats();
    if (column >= 5 && column < cell_column_count && source.get_gpu_stats().has_data())
        return &source.get_gpu_stats();
    return nullptr;
}

double time_of(std::int32_t column, const profiler_stats& stats)
{
    switch (column) {
    case 1:
    case 5:
        return stats.min;
    case 2:
    case 6:
        return stats.get_duration();
    // Columns 3 and 7; format_value and get_color deal with 0, 4 and 8 before they call this.
    default:
        return stats.max;
    }
}

// A text longer than a cell shows gives way to the value's short form.
std::string fitted(std::string text, double value)
{
    // "12345.6789" has 10 characters and stays; 123456.7891 would need 11 and becomes "1.23e+05".
    return text.size() > cell_text_limit ? string_utils::format("%.3g", value) : text;
}

}  // namespace

cell_color value_to_color(double v, double t)
{
    // With t = 0.3, v = 0.65 lies halfway to red: 0.35 / 0.7 = 0.5. At t = 1 the division gives
    // NaN for v = 1, which mix shows as yellow, and infinity above it, which mix clamps to red.
    if (v >= t)
        return mix(yellow, red, (v - t) / (1.0 - t));
    return mix(green, yellow, v / t);
}

std::string format_value(std::int32_t column, const profiler& source)
{
    const profiler_stats* stats = side_of(column, source);
    if (!stats)
        return cell_no_data;
    if (column == 0)
        return fitted(string_utils::format("%5d", stats->count), stats->count);
    if (column == 4 || column == 8)
        return fitted(string_utils::format("%0.1f", stats->usage), stats->usage);
    const double time = time_of(column, *stats);
    return fitted(string_utils::format("%0.4f", time), time);
}

cell_color get_color(std::int32_t column, const profiler& source, const cell_scale& scale)
{
    const profiler_stats* stats = side_of(column, source);
    if (!stats)
        return cell_black;
    if (column == 0)
        return stats->count >= cell_count_alarm ? cell_red : cell_black;
    if (column == 4 || column == 8)
        return value_to_color(stats->usage * usage_factor, usage_threshold);
    // Value and threshold shrink by the same divisor, so red is reached at `scale` itself: with
    // scale 20 and threshold 4, a time of 12 gives 0.6 against 0.2, halfway from yellow to red.
    const double divisor = scale.scale > 0.0 ? scale.scale : 1.0;
    return value_to_color(time_of(column, *stats) / divisor, scale.threshold / divisor);
}

row_cells make_row_cells(const profiler& source, const cell_scale& scale)
{
    row_cells cells;
    for (std::int32_t column = 0; column < cell_column_count; ++column) {
        cells.texts[static_cast<std::size_t>(column)] = format_value(column, source);
        cells.colors[static_cast<std::size_t>(column)] = get_color(column, source, scale);
    }
    return cells;
}

row_cells make_missing_cells()
{
    row_cells cells;
    cells.texts.fill(cell_missing);
    cells.colors.fill(cell_black);
    return cells;
}

}  // namespace kelo::monitoring
