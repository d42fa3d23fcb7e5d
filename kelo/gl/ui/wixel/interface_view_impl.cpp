// The interface's colours, scale and zoom, and the transform between window
// pixels and UI coordinates.
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/ui/wixel/container.h"

#include <algorithm>
#include <cmath>

namespace kelo::wixel {

// NaN needs its own case, as clamp would pass it through.
void wixel_interface::set_visual_transparency(float t)
{
    transparency_ = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
}

void wixel_interface::set_ui_scale(float scale)
{
    // NaN fails both comparisons and is ignored with the rest.
    if (scale >= 0.5f && scale <= 4.0f)
        ui_scale_ = scale;
}

void wixel_interface::set_screen_size(std::int32_t width, std::int32_t height)
{
    // The same size again changes nothing: windows stay where they were put.
    if (width == screen_width_ && height == screen_height_)
        return;
    screen_width_ = width;
    screen_height_ = height;
    // The view offset depends on the window size, so it is computed again for the same zoom before
    // the windows are fitted.
    set_zoom(zoom_);
    request_frame();
    keep_in_window(window_change::window_resized);
}

// The part of the UI plane the window shows, found by converting two opposite corners. A window
// without any pixels gives an empty area.
window_rect wixel_interface::window_area() const
{
    if (screen_width_ < 1 || screen_height_ < 1)
        return {};
    const point corner = screen_to_world({0, 0});
    const point far_corner = screen_to_world({screen_width_, screen_height_});
    return {corner, {far_corner.x - corner.x, far_corner.y - corner.y}};
}

// The offset follows from the zoom and half the window size: 800 wide at zoom 2 gives 400 - 400 /
// 2 = 200, and zoom 1 gives 0.
void wixel_interface::set_zoom(float zoom)
{
    zoom_ = std::isnan(zoom) ? 1.0f : std::clamp(zoom, 1.0f, max_zoom);
    const std::int32_t hw = screen_width_ / 2;
    const std::int32_t hh = screen_height_ / 2;
    view_offset_ = {to_coordinate(hw - hw / static_cast<double>(zoom_)),
                    to_coordinate(hh - hh / static_cast<double>(zoom_))};
}

point wixel_interface::world_to_screen(const point& p) const
{
    const float product = ui_scale_ * zoom_;
    const double s = std::max(static_cast<double>(product), 0.1);
    const double cx = screen_width_ / 2;
    const double cy = screen_height_ / 2;
    // In double precision: the sums of extreme offsets do not fit an int.
    const double ox = static_cast<double>(window_offset_.x) + view_offset_.x;
    const double oy = static_cast<double>(window_offset_.y) + view_offset_.y;
    // Makes up for the truncation, so that the way back finds the same point. At width 800 and
    // scale 1.5, 401 becomes 401 + 1 = 402, and screen_to_world returns 401; from 401 it would
    // return 400.
    const double extra = product == 1.0f ? 0.0 : 1.0;
    return {to_coordinate(std::trunc((p.x + ox - cx) * s + cx) + extra),
            to_coordinate(std::trunc((p.y + oy - cy) * s + cy) + extra)};
}

// Scales around the window's centre and subtracts the offsets after truncating. The lower bound of
// 0.1 keeps the divisor away from zero.
point wixel_interface::screen_to_world(const point& w) const
{
    const double s = std::max(static_cast<double>(ui_scale_ * zoom_), 0.1);
    const double cx = screen_width_ / 2;
    const double cy = screen_height_ / 2;
    const double ox = static_cast<double>(window_offset_.x) + view_offset_.x;
    const double oy = static_cast<double>(window_offset_.y) + view_offset_.y;
    return {to_coordinate(std::trunc((w.x - cx) / s + cx) - ox), to_coordinate(std::trunc((w.y - cy) / s + cy) - oy)};
}

// Undoes the zoom only, leaving out the UI scale and the window offset, for items that are not in
// alternate mode.
point wixel_interface::screen_to_unscaled(const point& w) const
{
    const double z = zoom_;
    const double cx = screen_width_ / 2;
    const double cy = screen_height_ / 2;
    return {to_coordinate(std::trunc((w.x - cx) / z + cx) - view_offset_.x),
            to_coordinate(std::trunc((w.y - cy) / z + cy) - view_offset_.y)};
}

}  // namespace kelo::wixel
