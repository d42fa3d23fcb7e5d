/*
 * Turns trees of profiler entries into flat rows of formatted cells for the overlay. The tree is
 * walked depth first, and each row below the roots gets its count, time and usage cells from one
 * state read of its profiler. Divisions are made without checking the divisor where a cell
 * function catches the result, since time and usage cells show a dash for anything not finite.
 */
#include "kelo/monitoring/view/overlay_rows.h"

#include "kelo/string_utils.h"

#include <cmath>

namespace kelo::monitoring {

namespace {

// Keeps the divisor in make_time_cell above zero; a zero, negative or NaN scale counts as 1.
double positive_scale(const cell_scale& scale)
{
    return scale.scale > 0.0 ? scale.scale : 1.0;
}

void add_rows(const overlay_entry& entry, std::int32_t depth, const overlay_period& period,
              std::vector<overlay_row>& rows)
{
    // An entry without a profiler is dropped together with its children.
    if (!entry.source)
        return;
    overlay_row row;
    row.depth = depth;
    row.name = entry.source->get_name();
    if (depth >= 1) {
        // Read once, so the cells of a row come from the same copy or reference of the state.
        const profiler_state state = entry.source->read_state();
        const profiler_stats& cpu = state.cpu;
        const profiler_stats& gpu = state.gpu;
        // With no calls the total is divided by 1 instead of 0. A total of 12 ms over 4 calls
        // gives an average of 3 ms.
        const double calls = cpu.count == 0 ? 1.0 : static_cast<double>(cpu.count);
        row.cells.push_back(make_count_cell(cpu.count, 40));
        // NAN stands for "no minimum yet" and makes the cell show a dash.
        row.cells.push_back(make_time_cell(cpu.has_data() ? cpu.min : NAN, 80, period.scale));
        row.cells.push_back(make_time_cell(cpu.total / calls, 80, period.scale));
        row.cells.push_back(make_time_cell(cpu.max, 80, period.scale));
        // An elapsed time of 0 gives infinity or NaN here, which the usage cell shows as a dash.
        row.cells.push_back(make_usage_cell(cpu.total / period.elapsed_ms, 40));
        if (gpu.count > 0) {
            row.cells.push_back(make_time_cell(gpu.has_data() ? gpu.min : NAN, 80, period.scale));
            row.cells.push_back(make_time_cell(gpu.total / gpu.count, 80, period.scale));
            row.cells.push_back(make_time_cell(gpu.max, 80, period.scale));
            // Unlike the CPU share, this sets the last GPU time, not the total, against a single
            // frame.
            row.cells.push_back(make_usage_cell(gpu.last / period.gpu_frame_ms, 40));
        } else {
            // Four placeholders with the widths of the GPU cells keep the row at nine cells, so
            // the columns still line up.
            for (const std::int32_t width : {80, 80, 80, 40})
                row.cells.push_back(make_placeholder_cell(width));
        }
    }
    rows.push_back(std::move(row));
    for (const overlay_entry& child : entry.children)
        add_rows(child, depth + 1, period, rows);
}

}  // namespace

overlay_cell make_count_cell(std::int32_t count, std::int32_t width)
{
    overlay_cell cell;
    cell.text = string_utils::format("%5d", count);
    cell.width = width;
    if (count >= cell_count_alarm)
        cell.color = cell_red;
    return cell;
}

overlay_cell make_time_cell(double ms, std::int32_t width, const cell_scale& scale)
{
    overlay_cell cell;
    cell.width = width;
    cell.framed = true;
    if (!std::isfinite(ms)) {
        cell.text = overlay_no_value;
        return cell;
    }
    // Value and threshold are scaled alike so that they stay comparable: with scale 2, 3 ms is
    // coloured as 1.5 against half the threshold. The text keeps the unscaled time.
    const double k = 1.0 / positive_scale(scale);
    cell.text = string_utils::format("% 8.4f", ms);
    cell.color = value_to_color(ms * k, scale.threshold * k);
    return cell;
}

overlay_cell make_usage_cell(double share, std::int32_t width)
{
    overlay_cell cell;
    cell.width = width;
    cell.h_align = 2;
    cell.framed = true;
    if (!std::isfinite(share)) {
        cell.text = overlay_no_value;
        return cell;
    }
    cell.text = string_utils::format("%0.1f   ", share * 100.0);
    // A share of 0.25 reads "25.0" and is coloured as 0.5.
    cell.color = value_to_color(2.0 * share, 0.3);
    return cell;
}

overlay_cell make_placeholder_cell(std::int32_t width)
{
    overlay_cell cell;
    cell.text = overlay_no_value;
    cell.width = width;
    return cell;
}

std::string make_gpu_line(bool any_thread, double frame_ms, double latency_ms, double wait_ms)
{
    if (!any_thread)
        return "GPU - frame: 0.0 ms (0 fps)  latency: 0.000 ms  wait: 0.000 ms";
    const double fps = 1000.0 / frame_ms;
    // A frame of 20 ms gives 50 fps. The finite check also catches a frame time so small that the
    // division overflows.
    const std::string fps_text =
        frame_ms > 0.0 && std::isfinite(fps) ? string_utils::format("%.0f", fps) : std::string(overlay_no_value);
    return string_utils::format("GPU - frame: %.1f ms (%s fps)  latency: %.3f ms  wait: %.3f ms", frame_ms,
                                fps_text.c_str(), latency_ms, wait_ms);
}

std::vector<overlay_row> make_overlay_rows(const std::vector<overlay_entry>& threads, const overlay_period& period)
{
    std::vector<overlay_row> rows;
    for (const overlay_entry& thread : threads)
        add_rows(thread, 0, period, rows);
    return rows;
}

}  // namespace kelo::monitoring
