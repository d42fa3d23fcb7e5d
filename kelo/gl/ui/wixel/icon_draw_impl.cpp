// Drawing an icon: the texture, or the placeholder boxes without one.
#include "kelo/gl/ui/wixel/icon.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/cg/wixel_program.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/program_scope.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <optional>

namespace kelo::wixel {

namespace {

namespace colorize = gl::cg::colorize_mode;

using widget_look::stream_draw;
using widget_look::triangle_strip;

}  // namespace

// Room for two strips of four corners. The other methods take a count below 8 to mean that this
// has not succeeded yet.
bool icon::init_buffers()
{
    return vertices_.init(8, stream_draw);
}

void icon::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    // With a valid texture the boxes are not drawn, so their vertices keep old positions until
    // this runs without one.
    if (texture_->is_valid() || vertices_.get_count() < 8)
        return;
    gl::vertex_v2f* v = vertices_.map_buffer();
    if (!v)
        return;
    const auto f = [](std::int32_t value) { return static_cast<float>(value); };
    const std::int32_t x = origin.x;
    const std::int32_t y = origin.y;
    const std::int32_t w = width();
    const std::int32_t h = height();
    // Each strip goes bottom left, top left, bottom right, top right; the second box lies one
    // pixel in on every side. A 10 x 6 icon at (100, 50) gives an outer box from 100 to 110 across
    // and 50 to 56 down, and an inner one from 101 to 109 and 51 to 55.
    v[0] = {f(x), f(y + h)};
    v[1] = {f(x), f(y)};
    v[2] = {f(x + w), f(y + h)};
    v[3] = {f(x + w), f(y)};
    v[4] = {f(x + 1), f(y + h - 1)};
    v[5] = {f(x + 1), f(y + 1)};
    v[6] = {f(x + w - 1), f(y + h - 1)};
    v[7] = {f(x + w - 1), f(y + 1)};
    vertices_.unmap_buffer();
}

void icon::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("icon::on_draw()", 0);
    // Asked before the validity test, so a texture given now is already used in this call; it is
    // cloned again on each draw.
    if (source_)
        if (const gl::texture* given = source_())
            take_clone(*given);
    if (texture_->is_valid())
        draw_texture(origin, alpha);
    else
        draw_placeholder(origin, alpha);
}

void icon::draw_texture(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    // Optional because the scope needs an interface; it lives to the end of the method and so
    // spans the draw call.
    std::optional<program_scope> programs;
    if (ui) {
        programs.emplace(*ui);
        ui->enable_fragment_program(texture_.get());
        ui->set_colors_gl(colorize::texture, alpha, 1.0f, true);
    } else {
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
    }
    // The flip is changed for this draw alone, so get_texture() keeps showing the texture's own
    // setting.
    const bool saved_flip = texture_->get_vertical_flip();
    texture_->set_vertical_flip(flip_texture_);
    const icon_fit fit = texture_rectangle(origin);
    texture_->draw(fit.x, fit.y, fit.width, fit.height);
    texture_->set_vertical_flip(saved_flip);
}

void icon::draw_placeholder(const point& origin, float alpha)
{
    // Before the first rebuild there is nothing to draw.
    if (vertices_.get_count() < 8)
        return;
    wixel_interface* ui = wixel_interface::current();
    // Without an interface the scaling is done by hand: factor dims the three colour channels and
    // a the alpha, so white at 0.6 becomes a mid grey.
    const auto paint = [ui](const rgba& c, float a, float factor) {
        if (ui)
            ui->set_colors_gl(c, colorize::vertex, a, factor, false);
        else
            glColor4f(static_cast<float>(c[0] * factor), static_cast<float>(c[1] * factor),
                      static_cast<float>(c[2] * factor), static_cast<float>(c[3]) * a);
    };
    if (automatic_color_)
        paint(black, alpha, 1.0f);
    else
        paint(colors_[0], alpha * 0.8f, 1.0f);
    vertices_.draw_arrays(triangle_strip, 0, 4);
    if (automatic_color_)
        paint(white, alpha, 0.6f);
    else
        paint(colors_[1], alpha, 1.0f);
    vertices_.draw_arrays(triangle_strip, 4, 4);
    if (ui && show_label_ && !label_.empty())
        draw_centred_label(*ui, origin, alpha);
}

std::optional<point> icon::label_position(const point& origin) const
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui || !ui->metrics().has_font(font_))
        return std::nullopt;
    const std::int32_t text_width = ui->metrics().text_width(label_, font_);
    const std::int32_t line_height = ui->metrics().line_height(font_);
    // Half the line height moves the baseline below the middle. A 102 x 22 icon at (10, 10) with a
    // text 40 wide and 12 high starts at x = 10 + 50 - 20 = 40, y = 10 + 10 + 6 = 26.
    return point{origin.x + (width() - 2) / 2 - text_width / 2, origin.y + (height() - 2) / 2 + line_height / 2};
}

void icon::draw_centred_label(wixel_interface& ui, const point& origin, float alpha)
{
    if (const auto at = label_position(origin))
        ui.draw_text(label_text_, static_cast<float>(at->x), static_cast<float>(at->y), label_, alpha, font_);
}

}  // namespace kelo::wixel
