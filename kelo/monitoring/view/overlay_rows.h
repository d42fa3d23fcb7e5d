#pragma once

#include "kelo/monitoring/profiler.h"
#include "kelo/monitoring/view/cell_format.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelo::monitoring {

// What the local overlay shows of one profiler of a thread's tree: the
// profiler (shared, so it stays readable while the rows are built outside
// the repository's lock) and its children in child order.
struct overlay_entry {
    std::shared_ptr<const profiler> source;
    std::vector<overlay_entry> children;
};

// One cell of an overlay row. Without a colour the label keeps its own.
struct overlay_cell {
    std::string text;
    std::int32_t width = 0;
    std::int32_t h_align = 0;  // 0 centred, 1 left, 2 right
    bool framed = false;       // label icon 15
    std::optional<cell_color> color;
};

inline constexpr std::int32_t overlay_indent_step = 15;
inline constexpr std::int32_t overlay_name_width = 400;
inline constexpr std::int32_t overlay_row_height = 16;
// What a cell shows where a division by zero would give no number.
inline constexpr const char* overlay_no_value = "-";

// "%5d", red from 63 calls on.
overlay_cell make_count_cell(std::int32_t count, std::int32_t width);
// "% 8.4f" ms, coloured by value_to_color against the colour scale; "-"
// when there is no finite duration (a side with no data).
overlay_cell make_time_cell(double ms, std::int32_t width, const cell_scale& scale);
// The share of the period as a percentage ("%0.1f" and three blanks),
// coloured by value_to_color(2 x share, 0.3); "-" for a share that is no number.
overlay_cell make_usage_cell(double share, std::int32_t width);
// "-" placeholders, centred.
overlay_cell make_placeholder_cell(std::int32_t width);

// The GPU frame line: all figures 0 without any thread to show, else fps
// is "-" when the frame time is 0.
std::string make_gpu_line(bool any_thread, double frame_ms, double latency_ms, double wait_ms);

// One row: the indent, the name and, below the thread roots, nine cells.
struct overlay_row {
    std::int32_t depth = 0;
    std::string name;
    std::vector<overlay_cell> cells;

    std::int32_t indent_width() const { return overlay_indent_step * depth; }
    std::int32_t name_width() const { return overlay_name_width - indent_width(); }
};

// What the rows are computed with: the period so far and the GPU frame
// time (both ms), and the colour scale of the time cells.
struct overlay_period {
    double elapsed_ms = 0.0;
    double gpu_frame_ms = 0.0;
    cell_scale scale;
};

// The rows of the entries, each before its children (depth 0 for the
// entries given, the thread roots).
std::vector<overlay_row> make_overlay_rows(const std::vector<overlay_entry>& threads, const overlay_period& period);

}  // namespace kelo::monitoring
