// Drawing a time bar: background, divisions with labels, marker and reference time.
#include "kelo/gl/ui/wixel/time_bar_widget.h"

#include "kelo/gl/engine.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <cmath>

namespace kelo::wixel {

// Paints from back to front: background, divisions, marker, reference time. Horizontal places are
// fractions of the bar's width, frame / total frames * width.
void time_bar_widget::draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("time_bar_widget::on_draw()", 0);
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    gl::engine* e = gl::engine::instance();
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    const float x = static_cast<float>(origin.x);
    const float y = static_cast<float>(origin.y);
    const float yb = y + static_cast<float>(h);
    ui->set_colors_gl(black, 4, alpha, 1.0f, false);
    e->draw_rect(x, y, static_cast<float>(w), static_cast<float>(h));
    // Stepped once per draw and before the early return below, so the fade also runs on a bar
    // without a duration.
    step_reference_fade();
    const std::int64_t f = total_frames();
    // Without a duration there is nothing to place on the bar.
    if (f <= 0 || w <= 0)
        return;

    const time_bar_step step = choose_time_bar_step(w, f, division_interval_, min_division_interval_);
    std::size_t label_index = 0;
    if (step.pixels > 0.0) {
        const std::int32_t px0 = position_.x;
        // Starts at the last division at least 100 pixels left of the parent's edge, since a
        // centred label can reach into view from there. With the bar at -1000 and steps of 126.3
        // pixels, 900 / 126.3 gives division 7. visible_labels repeats this calculation and the
        // loop, so change both together.
        const std::int64_t k0 = std::max<std::int64_t>(0, static_cast<std::int64_t>((-px0 - 100) / step.pixels));
        double off = static_cast<double>(k0) * step.pixels;
        kelo::time t;
        t.set_total_frames(k0 * step.frames);
        const std::int32_t pw = parent_ ? parent_->size().width : 0;
        const float p = static_cast<float>(step.pixels);
        while (px0 + off - division_interval_ < pw) {
            ui->set_colors_gl(white, 4, alpha, 1.0f, false);
            // Only the drawn place is cut to whole pixels. off keeps its fraction, so rounding
            // errors don't add up along the bar.
            const float xd = x + static_cast<float>(static_cast<std::int64_t>(off));
            // The marks stand on the bottom edge. At a height of 30 the division is 10 high, its
            // quarters 3 and its half 7.
            e->draw_rect(xd, yb - static_cast<float>(h / 3), 1.0f, static_cast<float>(h / 3));
            e->draw_rect(xd + p / 4, yb - static_cast<float>(h / 8), 1.0f, static_cast<float>(h / 8));
            e->draw_rect(xd + 3 * p / 4, yb - static_cast<float>(h / 8), 1.0f, static_cast<float>(h / 8));
            e->draw_rect(xd + p / 2, yb - static_cast<float>(h / 4), 1.0f, static_cast<float>(h / 4));
            const std::string text = t.to_string();
            const std::int32_t tw = ui->metrics().text_width(text, font_);
            // Each label drawn has its own cache slot, counted from the left. The index grows by
            // one, so one new slot is enough.
            if (label_cache_.size() <= label_index)
                label_cache_.emplace_back();
            ui->draw_text(label_cache_[label_index++], xd - static_cast<float>(tw / 2),
                          yb - static_cast<float>(h / 3) - 4.0f, text, alpha, font_);
            t.set_total_frames(t.get_total_frames() + step.frames);
            off += step.pixels;
        }
    }

    if (marker_shown_) {
        ui->set_colors_gl(marker_color_, 4, 0.8f * alpha, 1.0f, false);
        // The division is done in double, so the marker also moves between whole percentages of a
        // long duration.
        const float xc = x + static_cast<float>(static_cast<double>(w) * current_time_.get_total_frames() / f);
        // The tip touches the bottom edge at the current time, and the flat side is a third of the
        // height above it.
        e->draw_triangle(xc, yb, xc + static_cast<float>(h / 4), yb - static_cast<float>(h / 3),
                         xc - static_cast<float>(h / 4), yb - static_cast<float>(h / 3));
    }
    if (reference_time_alpha_ <= 0.0f)
        return;
    const float ra = alpha * reference_time_alpha_;
    const std::string text = reference_time_.to_string();
    const float tw = static_cast<float>(ui->metrics().text_width(text, font_));
    const float xr = x + static_cast<float>(static_cast<double>(w) * reference_time_.get_total_frames() / f);
    ui->set_colors_gl({0, 0, 0, 0.8}, 4, ra, 1.0f, false);
    // The backing is 1.6 text widths wide and the text is centred on it, which leaves 0.3 widths
    // free on both sides.
    e->draw_rect(xr - 0.8f * tw, y, 1.6f * tw, 0.666f * static_cast<float>(h));
    ui->set_colors_gl({1, 0, 0, 1}, 4, ra, 1.0f, false);
    e->draw_rect(xr, yb - 0.125f * static_cast<float>(h), 1.0f, 0.125f * static_cast<float>(h));
    // The text colour belongs to the interface and is shared with other drawing, so it is put back
    // afterwards.
    const rgba saved = ui->get_text_color();
    ui->set_text_color({1, 0, 0, 1});
    ui->draw_text(label_text_, xr - static_cast<float>(static_cast<std::int32_t>(tw) / 2),
                  y + static_cast<float>(h / 2 + 3), text, ra, font_);
    ui->set_text_color(saved);
}

}  // namespace kelo::wixel
