#include "kelo/monitoring/view/plot_geometry.h"

#include <algorithm>
#include <cmath>

namespace kelo::monitoring {

namespace {

std::int32_t step_of(const plot_area& area, std::size_t sample_count)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(area.width) / static_cast<std::int64_t>(sample_count));
}

// The middle of the pixel row below a line `edge` pixels under the area's
// top, the bottom row for the bottom edge: a line on a pixel edge fills the
// row on either side of it, and the one below the bottom edge is clipped.
float row_middle(const plot_area& area, double edge)
{
    const double last_row = std::max(area.height - 1, 0);
    return static_cast<float>(area.y + std::clamp(std::floor(edge), 0.0, last_row) + 0.5);
}

}  // namespace

std::vector<plot_segment> plot_grid(const plot_area& area, std::uint32_t lines)
{
    std::vector<plot_segment> grid;
    if (lines == 0)
        return grid;
    const std::int64_t step = static_cast<std::int64_t>(area.height) / lines;
    for (std::uint32_t k = 1; k <= lines; ++k) {
        const float y = row_middle(area, static_cast<double>(k * step));
        grid.push_back({plot_point{static_cast<float>(area.x), y},
                        plot_point{static_cast<float>(area.x + area.width), y}});
    }
    return grid;
}

std::vector<plot_point> plot_curve_points(const std::vector<double>& samples, const plot_area& area, double y_min,
                                          double y_max)
{
    return plot_curve_points(samples, 0, samples.size(), area, y_min, y_max);
}

std::vector<plot_point> plot_curve_points(const std::vector<double>& samples, std::size_t first, std::size_t steps,
                                          const plot_area& area, double y_min, double y_max)
{
    std::vector<plot_point> points;
    const double range = y_max - y_min;
    if (samples.empty() || steps == 0 || !(range != 0.0) || !std::isfinite(range))
        return points;
    const std::int64_t dx = step_of(area, steps);
    points.reserve(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double v = (samples[i] - y_min) / range;
        // Not-a-number samples lie on the bottom edge.
        v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
        const auto step = static_cast<std::int64_t>(first + i);
        points.push_back({static_cast<float>(area.x + step * dx), row_middle(area, area.height - area.height * v)});
    }
    return points;
}

step_range visible_steps(std::size_t steps, const plot_area& area, std::int32_t x0, std::int32_t x1)
{
    if (steps == 0)
        return {};
    const std::int64_t dx = step_of(area, steps);
    if (dx == 0)
        return {0, steps};
    const auto last_step = static_cast<std::int64_t>(steps) - 1;
    // The first step at or after a column, as a step number.
    const auto step_at = [&](std::int32_t x) {
        const std::int64_t local = static_cast<std::int64_t>(x) - area.x;
        return local <= 0 ? std::int64_t{0} : (local + dx - 1) / dx;
    };
    const std::int64_t first = std::max<std::int64_t>(step_at(x0) - 1, 0);
    const std::int64_t last = std::min(step_at(x1), last_step);
    if (x1 <= x0 || last < first)
        return {};
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1)};
}

std::int64_t plot_cursor_column(std::size_t sample_count, float cursor, const plot_area& area)
{
    if (sample_count == 0)
        return 0;
    return static_cast<std::int64_t>(std::floor(static_cast<double>(step_of(area, sample_count)) * cursor));
}

std::optional<plot_segment> plot_cursor(std::size_t sample_count, float cursor, const plot_area& area)
{
    if (sample_count == 0)
        return std::nullopt;
    // A line on a pixel edge fills the column left of it.
    const double x = static_cast<double>(area.x + plot_cursor_column(sample_count, cursor, area)) + 0.5;
    return plot_segment{plot_point{static_cast<float>(x), static_cast<float>(area.y + area.height)},
                        plot_point{static_cast<float>(x), static_cast<float>(area.y)}};
}

}  // namespace kelo::monitoring
