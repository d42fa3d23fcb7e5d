// Drawing a pan-zoom slider: track, range, knobs and markers.
#include "kelo/gl/ui/wixel/pan_zoom_slider.h"

#include "kelo/gl/engine.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <cmath>

namespace kelo::wixel {

// Paints back to front, each box covering part of the one before: black ground, track between the
// knob zones, selected range, the two knobs, then the markers.
void pan_zoom_slider::draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("pan_zoom_slider::draw()", 0);
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    gl::engine* e = gl::engine::instance();
    const float x = static_cast<float>(origin.x);
    const float y = static_cast<float>(origin.y);
    const float w = static_cast<float>(size_.width);
    const float h = static_cast<float>(size_.height);
    const float knob = static_cast<float>(knob_size_);
    // Hover and press add up to at most 0.3, and only the part under the pointer receives it.
    const float bonus = (hover_ ? 0.2f : 0.0f) + (pressed_ ? 0.1f : 0.0f);
    ui->set_colors_gl(black, 4, alpha, 1.0f, false);
    e->draw_box(x, y, x + w, y + h);
    ui->set_colors_gl(white, 4, alpha, hovered_part_ == 0 ? bonus + 0.2f : 0.2f, false);
    e->draw_box(x + knob, y + 1, x + w - knob, y + h - 1);
    const double pl = px(low_value_);
    const double ph = px(high_value_);
    // Nothing to place the range on without a mapping.
    if (pl < 0.0 || ph < 0.0)
        return;
    // px already includes the knob's width; it is taken off, the rest truncated and the knob added
    // back, so the edge lands on a whole pixel from x. With a knob of 6, a px of 41.64 becomes 35
    // + 6 = 41.
    const float left = x + knob + static_cast<float>(std::trunc(pl - knob_size_));
    const float right = x + knob + static_cast<float>(std::trunc(ph - knob_size_));
    ui->set_colors_gl(3, alpha, hovered_part_ == 1 ? bonus + 0.3f : 0.3f, false);
    e->draw_box(left - 1, y + 1, right + 1, y + h - 1);
    ui->set_colors_gl(white, 4, alpha, hovered_part_ == 2 ? bonus + 1.0f : 1.0f, false);
    // The knobs sit outside the range, so they stay visible however narrow it gets.
    e->draw_box(left - 1, y + 1, left - knob + 1, y + h - 1);
    ui->set_colors_gl(white, 4, alpha, hovered_part_ == 3 ? bonus + 1.0f : 1.0f, false);
    e->draw_box(right + 1, y + 1, right + knob - 1, y + h - 1);
    for (const auto& [key, m] : markers_) {
        if (!m.shown)
            continue;
        const float m1 = x + static_cast<float>(px(m.start));
        // A marker whose start equals its end would have no width, so it is drawn one pixel wide.
        const float m2 = m.end == m.start ? m1 + 1 : x + static_cast<float>(px(m.end));
        ui->set_colors_gl(m.color, 4, alpha, 1.0f, false);
        e->draw_box(m1, y + 1, m2, y + h - 1);
        // A marker with a real span gets a one-pixel edge at its end, in another colour mode.
        if (m.end != m.start) {
            ui->set_colors_gl(m.color, 3, alpha, 1.0f, false);
            e->draw_box(m2, y + 1, m2 + 1, y + h - 1);
        }
    }
}

}  // namespace kelo::wixel
