#pragma once

#include "kelo/monitoring/profiler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kelo::monitoring {

using cell_color = std::array<double, 4>;

inline constexpr cell_color cell_black{0.0, 0.0, 0.0, 1.0};
inline constexpr cell_color cell_red{1.0, 0.0, 0.0, 1.0};
// The text of a cell whose side has no data, and of a cell of a profiler
// missing from the shown recorded frame.
inline constexpr const char* cell_no_data = "-";
inline constexpr const char* cell_missing = "...";
// A call count from this many up shows red.
inline constexpr std::int32_t cell_count_alarm = 63;
inline constexpr std::int32_t cell_column_count = 9;

// How the time columns are coloured: values are divided by `scale` (1 when
// it is not above 0) and compared with threshold / scale.
struct cell_scale {
    double scale = 1.0;
    double threshold = 0.1;
};

// Green (0, 0.3, 0) at 0, yellow (0.9, 0.9, 0) at t, red (0.8, 0, 0) at 1
// and above; a position that is negative or not a number counts as 0.
cell_color value_to_color(double v, double t);

// A cell (80 pixels of the default font) shows this many characters: the
// widest the formats give for the values profilers measure.
inline constexpr std::size_t cell_text_limit = 10;

// Column 0 the CPU calls ("%5d"), 1 to 3 the CPU minimum, average and
// maximum ("%0.4f"), 4 the CPU usage ("%0.1f"), 5 to 8 the same four of the
// GPU; "-" where the side has no data. A value whose form is longer than
// cell_text_limit (1e308 has 309 digits) shows with three significant
// digits and an exponent ("1e+308").
std::string format_value(std::int32_t column, const profiler& source);
cell_color get_color(std::int32_t column, const profiler& source, const cell_scale& scale = {});

// The nine cells of a profiler row: texts and colours.
struct row_cells {
    std::array<std::string, cell_column_count> texts;
    std::array<cell_color, cell_column_count> colors;
};
row_cells make_row_cells(const profiler& source, const cell_scale& scale = {});
// A profiler row whose profiler is not in the shown recorded frame.
row_cells make_missing_cells();

}  // namespace kelo::monitoring
