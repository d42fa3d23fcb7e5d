#include "kelo/monitoring/view/plot_geometry.h"

#include <algorithm>
#include <cmath>

namespace kelo::monitoring {

namespace {

std::int32_t step_of(const plot_area& area, std::size_t sample_count)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(area.width) / static_cast<std::int64_t>(sample_count));
}

}  // namespace

std::vector<plot_segment> plot_grid(const plot_area& area, std::uint32_t lines)
{
    std::vector<plot_segment> grid;
    if (lines == 0)
        return grid;
    const std::int64_t step = static_cast<std::int64_t>(area.height) / lines;
    for (std::uint32_t k = 1; k <= lines; ++k) {
        const auto y = static_cast<float>(area.y + k * step);
        grid.push_back({plot_point{static_cast<float>(area.x), y},
                        plot_point{static_cast<float>(area.x + area.width), y}});
    }
    return grid;
}

std::vector<plot_point> plot_curve_points(const std::vector<double>& samples, const plot_area& area, double y_min,
                                          double y_max)
{
    std::vector<plot_point> points;
    const double range = y_max - y_min;
    if (samples.empty() || !(range != 0.0) || !std::isfinite(range))
        return points;
    const std::int32_t dx = step_of(area, samples.size());
    points.reserve(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double v = (samples[i] - y_min) / range;
        // Not-a-number samples lie on the bottom edge.
        v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
        points.push_back({static_cast<float>(area.x + static_cast<std::int64_t>(i) * dx),
                          static_cast<float>(area.y + area.height - area.height * v)});
    }
    return points;
}

std::optional<plot_segment> plot_cursor(std::size_t sample_count, float cursor, const plot_area& area)
{
    if (sample_count == 0)
        return std::nullopt;
    const float x = static_cast<float>(area.x) + static_cast<float>(step_of(area, sample_count)) * cursor;
    return plot_segment{plot_point{x, static_cast<float>(area.y + area.height)},
                        plot_point{x, static_cast<float>(area.y)}};
}

}  // namespace kelo::monitoring
