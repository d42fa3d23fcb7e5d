#pragma once

#include "kelo/gl/ui/wixel/geometry.h"
#include "kelo/monitoring/view/plot_view.h"
#include "kelo/monitoring/view/view_data.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelo::wixel {
class container;
class custom_item;
}  // namespace kelo::wixel

namespace kelo::monitoring {

// The plot panel's items: the drawing callbacks of its custom item, the
// plot area and scale builders, and the panel's once-a-frame refresh.
// Main thread; the drawing takes the plot mutex.

inline constexpr std::int32_t plot_area_side = 320;
inline constexpr std::int32_t plot_scale_intervals = 2;
inline constexpr std::int32_t plot_scale_width = 50;
// The plot widget, and the width its curves have right of the scale.
inline constexpr std::int32_t plot_widget_width = 385;
inline constexpr std::int32_t plot_widget_height = 375;
inline constexpr std::int32_t plot_curves_width = plot_widget_width - plot_scale_width;

// Black background, grid, then every curve of the shown column as a line
// strip; the recorded drawing adds the white cursor on the shown frame.
void draw_live(const plot_view& plots, const wixel::point& origin, float alpha, const wixel::custom_item& item);
void draw_recorded(const plot_view& plots, const wixel::point& origin, float alpha, const wixel::custom_item& item);

// A live plot item of 320 x 320 in the container, which takes that size.
void fill_plot_area(plot_view& plots, wixel::container& area);
// The recorded plot item: 8 pixels a frame, at least 300 wide, 320 high.
// The container takes its size up to the curves' width, and scrolls it
// beyond, with its bar under the item.
void fill_recorded_plot_area(plot_view& plots, wixel::container& area, std::size_t frame_count);

// The texts of the scale, top (the maximum) to bottom (the minimum): the
// decimal form a stream gives a double.
std::vector<std::string> scale_texts(double y_min, double y_max, std::int32_t intervals);
// Rebuilds the scale labels; the top one (base + 38) can be edited.
void fill_scale(const plot_view& plots, wixel::container& scale, std::int32_t base);

// The plot flags' work (height, plot item, scale, the cursor scrolled into
// view) while the plot widget is shown; the flags are then cleared.
void refresh_plot_panel(plot_view& plots, const view_data& data, wixel::container& panel, std::int32_t base);

}  // namespace kelo::monitoring
