// Drawing a two-axis slider: the frame, the cross-hair and the two text lines.
#include "kelo/gl/ui/wixel/slider_2d.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <cmath>

namespace kelo::wixel {

namespace {

using widget_look::stream_draw;
using widget_look::triangle_strip;
// Six strips of four vertices: 0 to 3 and 4 to 7 are the two rectangles, 8 to 23 the arms of the
// cross. internal_update writes these slots and on_draw draws by the same offsets, so the two must
// change together.
constexpr std::int32_t slider_2d_vertex_count = 24;

// The cross-hair point; an axis with an empty range sits at its start.
std::pair<float, float> cross_point(const point& origin, const extent& size, const value_pair& v,
                                    const value_pair& min, const value_pair& max)
{
    const float fx = static_cast<float>(axis_fraction(v.first, min.first, max.first));
    // Values grow upwards but pixels grow downwards, so the y fraction is turned round; an empty y
    // range therefore puts the point at the bottom.
    const float fy = 1.0f - static_cast<float>(axis_fraction(v.second, min.second, max.second));
    // The 3 leaves one pixel at each side and one for the line's own thickness. With a width of
    // 120 the point runs from origin.x + 1 to origin.x + 118, and its line ends at 119 at most.
    return {static_cast<float>(origin.x + 1) + static_cast<float>(size.width - 3) * fx,
            static_cast<float>(origin.y + 1) + static_cast<float>(size.height - 3) * fy};
}

}  // namespace

bool slider_2d::init_buffers()
{
    return vertices_.init(slider_2d_vertex_count, stream_draw);
}

void slider_2d::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    if (vertices_.get_count() < static_cast<std::uint32_t>(slider_2d_vertex_count))
        return;
    // Without a mapping nothing has been written, so there is nothing to unmap; every later path
    // must reach unmap_buffer before on_draw uses the vertices.
    gl::vertex_v2f* v = vertices_.map_buffer();
    if (!v)
        return;
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    // std::clamp needs its lower bound first, so the bounds are sorted in case a range runs
    // backwards.
    const value_pair clamped{std::clamp(value_.first, std::min(min_value_.first, max_value_.first),
                                        std::max(min_value_.first, max_value_.first)),
                             std::clamp(value_.second, std::min(min_value_.second, max_value_.second),
                                        std::max(min_value_.second, max_value_.second))};
    const auto [px, py] = cross_point(origin, size_, clamped, min_value_, max_value_);
    const float x1 = static_cast<float>(origin.x + 1);
    const float y1 = static_cast<float>(origin.y + 1);
    const float right = static_cast<float>(origin.x + w - 1);
    const float bottom = static_cast<float>(origin.y + h - 1);
    widget_look::write_rectangle(v, origin.x, origin.y, w, h);
    widget_look::write_rectangle(v + 4, origin.x, origin.y, w, h, 1);
    // Left top, left bottom, right top, right bottom is the order in which four vertices form a
    // box as a triangle strip.
    const auto box = [](gl::vertex_v2f* out, float l, float t, float r, float b) {
        out[0] = {l, t};
        out[1] = {l, b};
        out[2] = {r, t};
        out[3] = {r, b};
    };
    // The arms go up, down, left, right, each starting 4 pixels from the point. Because the point
    // was clamped, all four tests hold in an area at least 3 pixels wide and high, so each arm
    // lands in the slot on_draw expects.
    gl::vertex_v2f* next = v + 8;
    if (py >= y1)
        box(next, px, y1, px + 1, py - 4), next += 4;
    if (py <= bottom)
        box(next, px, py + 4, px + 1, bottom), next += 4;
    if (px >= x1)
        box(next, x1, py, px - 4, py + 1), next += 4;
    if (px <= right)
        box(next, px + 4, py, right, py + 1);
    vertices_.unmap_buffer();
}

void slider_2d::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("slider_2d::on_draw()", 0);
    wixel_interface* ui = wixel_interface::current();
    if (!ui || vertices_.get_count() < static_cast<std::uint32_t>(slider_2d_vertex_count))
        return;
    ui->set_colors_gl(4, alpha, 1.0f, false);
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    vertices_.draw_arrays(triangle_strip, 0, 4);
    // Gives 0.2 at rest, 0.3 hovered and 0.4 when hovered and pressed.
    const float b = (hover_ ? 0.3f : 0.2f) + (pressed_ ? 0.1f : 0.0f);
    ui->set_colors_gl(4, alpha, b, false);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    vertices_.draw_arrays(triangle_strip, 4, 4);
    ui->set_colors_gl(4, alpha * 0.4f, 0.6f, false);
    glColor4f(1.0f, 1.0f, 1.0f, alpha * 0.4f);
    const auto [px, py] = cross_point(origin, size_, value_, min_value_, max_value_);
    const float x1 = static_cast<float>(origin.x + 1);
    const float y1 = static_cast<float>(origin.y + 1);
    const float right = static_cast<float>(origin.x + size_.width - 1);
    const float bottom = static_cast<float>(origin.y + size_.height - 1);
    // An arm whose inner end would pass the edge is left out, as its box would be turned inside
    // out. In a height of 40 a point at y 1 loses its upper arm, since 1 - 4 is above the edge,
    // and keeps the lower one from 5 to 39.
    const bool shown[4] = {py - 4 >= y1, py + 4 <= bottom, px - 4 >= x1, px + 4 <= right};
    for (std::uint32_t i = 0; i < 4; ++i)
        if (shown[i])
            vertices_.draw_arrays(triangle_strip, 8 + 4 * i, 4);
    if (!show_value_)
        return;
    text_metrics& m = ui->metrics();
    const std::int32_t tw1 = m.text_width(prefix_text_, font_);
    const std::int32_t tw2 = m.text_width(numbers_text_, font_);
    const std::int32_t lh = m.line_height(font_);
    // The label line takes its height plus a gap of 6, and nothing when there is no label.
    const std::int32_t d = prefix_text_.empty() ? 0 : lh + 6;
    // Half the height the lines leave over. For a height of 40 and lines of 12, d is 18 and off is
    // 5, so the label goes to y 17 and the numbers to 35, 18 apart.
    const auto off = static_cast<std::int32_t>(std::ceil((size_.height - d - lh) / 2.0));
    // The text colour belongs to the interface, not to this slider, so it is put back after
    // drawing.
    const rgba saved = ui->get_text_color();
    if (!automatic_text_color_)
        ui->set_text_color(text_color_);
    const std::int32_t h = size_.height;
    ui->draw_text(label_text_, static_cast<float>(origin.x + size_.width / 2 - tw1 / 2),
                  static_cast<float>(origin.y + h - 6 - off - lh), prefix_text_, alpha, font_);
    ui->draw_text(numbers_text_cache_, static_cast<float>(origin.x + size_.width / 2 - tw2 / 2),
                  static_cast<float>(origin.y + h - off), numbers_text_, alpha, font_);
    ui->set_text_color(saved);
}

}  // namespace kelo::wixel
