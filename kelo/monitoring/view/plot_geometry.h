#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelo::monitoring {

// The pixel arithmetic of the plot panel, apart from any drawing: the
// drawing callbacks send these points as line strips.
struct plot_point {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const plot_point&) const = default;
};

struct plot_area {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

using plot_segment = std::array<plot_point, 2>;

// Steps first to first + count - 1 of a curve.
struct step_range {
    std::size_t first = 0;
    std::size_t count = 0;
    bool operator==(const step_range&) const = default;
};

// The horizontal grid lines: `lines` lines every height / lines pixels
// (whole pixels), the last on the bottom row when the height divides. Each
// runs through the middle of the pixel row below its mark.
std::vector<plot_segment> plot_grid(const plot_area& area, std::uint32_t lines);

// The points of a curve, oldest sample leftmost, dx = width / n whole
// pixels; values outside [y_min, y_max] stick to the edges. Each point lies
// in the middle of a pixel row of the area: the minimum on its bottom row,
// the maximum on its top one. No points (background only) without samples
// or without a range to map onto.
std::vector<plot_point> plot_curve_points(const std::vector<double>& samples, const plot_area& area, double y_min,
                                          double y_max);
// The same for part of a curve of `steps` steps: `samples` are the steps
// from `first` on.
std::vector<plot_point> plot_curve_points(const std::vector<double>& samples, std::size_t first, std::size_t steps,
                                          const plot_area& area, double y_min, double y_max);

// The steps of a curve of `steps` steps whose points lie in the columns x0
// to x1 - 1 (the interface's pixels: what is on screen of the area), with
// one more on each side so that the lines leaving the screen are drawn.
// Every step when they share one column (dx 0).
step_range visible_steps(std::size_t steps, const plot_area& area, std::int32_t x0, std::int32_t x1);

// The pixel column, counted from the area's left edge, where frame
// `cursor` of `sample_count` steps starts: the one its cursor line fills.
std::int64_t plot_cursor_column(std::size_t sample_count, float cursor, const plot_area& area);
// The playback cursor over frame `cursor` of `sample_count` steps, bottom
// to top through the middle of its column, so that no pixel edge (the
// area's left one at frame 0) can push it out; none without samples.
std::optional<plot_segment> plot_cursor(std::size_t sample_count, float cursor, const plot_area& area);

}  // namespace kelo::monitoring
