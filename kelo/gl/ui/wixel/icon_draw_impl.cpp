// Drawing an icon: the texture, or the placeholder boxes without one.
#include "kelo/gl/ui/wixel/icon.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/scoped_debug_group.h"

namespace kelo::wixel {

namespace {

constexpr std::uint32_t stream_draw = 0x88E0;  // GL_STREAM_DRAW
constexpr std::uint32_t triangle_strip = 5;

}  // namespace

bool icon::init_buffers()
{
    return vertices_.init(8, stream_draw);
}

void icon::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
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
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    const bool saved_flip = texture_->get_vertical_flip();
    texture_->set_vertical_flip(flip_texture_);
    const icon_fit fit = texture_rectangle(origin);
    texture_->draw(fit.x, fit.y, fit.width, fit.height);
    texture_->set_vertical_flip(saved_flip);
}

void icon::draw_placeholder(const point&, float alpha)
{
    // Before the first rebuild there is nothing to draw.
    if (vertices_.get_count() < 8)
        return;
    const auto color = [alpha](const rgba& c, double factor, double alpha_factor) {
        glColor4f(static_cast<float>(c[0] * factor), static_cast<float>(c[1] * factor),
                  static_cast<float>(c[2] * factor), static_cast<float>(c[3] * alpha * alpha_factor));
    };
    if (automatic_color_)
        color(black, 1.0, 1.0);
    else
        color(colors_[0], 1.0, 0.8);
    vertices_.draw_arrays(triangle_strip, 0, 4);
    if (automatic_color_)
        color(white, 0.6, 1.0);
    else
        color(colors_[1], 1.0, 1.0);
    vertices_.draw_arrays(triangle_strip, 4, 4);
}

}  // namespace kelo::wixel
