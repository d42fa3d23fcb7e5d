// The interface's colours, scale and zoom, and the transform between window
// pixels and UI coordinates.
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <cmath>

namespace kelo::wixel {

namespace {

std::int32_t trunc_to_int(double value)
{
    return static_cast<std::int32_t>(std::trunc(value));
}

}  // namespace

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
    screen_width_ = width;
    screen_height_ = height;
    set_zoom(zoom_);
}

void wixel_interface::set_zoom(float zoom)
{
    zoom_ = std::isnan(zoom) ? 1.0f : std::max(zoom, 1.0f);
    const std::int32_t hw = screen_width_ / 2;
    const std::int32_t hh = screen_height_ / 2;
    view_offset_ = {trunc_to_int(hw - hw / static_cast<double>(zoom_)),
                    trunc_to_int(hh - hh / static_cast<double>(zoom_))};
}

point wixel_interface::world_to_screen(const point& p) const
{
    const float product = ui_scale_ * zoom_;
    const double s = std::max(static_cast<double>(product), 0.1);
    const point c{screen_width_ / 2, screen_height_ / 2};
    const point o = window_offset_ + view_offset_;
    const std::int32_t extra = product == 1.0f ? 0 : 1;
    return {trunc_to_int((p.x + o.x - c.x) * s + c.x) + extra, trunc_to_int((p.y + o.y - c.y) * s + c.y) + extra};
}

point wixel_interface::screen_to_world(const point& w) const
{
    const double s = std::max(static_cast<double>(ui_scale_ * zoom_), 0.1);
    const point c{screen_width_ / 2, screen_height_ / 2};
    const point o = window_offset_ + view_offset_;
    return {trunc_to_int((w.x - c.x) / s + c.x) - o.x, trunc_to_int((w.y - c.y) / s + c.y) - o.y};
}

point wixel_interface::screen_to_unscaled(const point& w) const
{
    const double z = zoom_;
    const point c{screen_width_ / 2, screen_height_ / 2};
    return {trunc_to_int((w.x - c.x) / z + c.x) - view_offset_.x, trunc_to_int((w.y - c.y) / z + c.y) - view_offset_.y};
}

}  // namespace kelo::wixel
