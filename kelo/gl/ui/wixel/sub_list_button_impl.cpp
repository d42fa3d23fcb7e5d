/*
 * Draws a list row's expand arrow as two triangles, a black one and a coloured one over it, and
 * reports clicks with the row index and collapsed state. The list sets both values beforehand; a
 * click only reports the state and does not flip it.
 */
#include "kelo/gl/ui/wixel/sub_list_button.h"

#include "kelo/gl/cg/wixel_program.h"
#include "kelo/gl/engine.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

namespace {

void triangle(std::int32_t w, std::int32_t h, std::int32_t d)
{
    // A right-angled triangle about the origin. With w and h 20 and d 5 the half size is 4, giving
    // the corners (-4, 4), (4, 4) and (4, -4). The division is done in integers.
    const auto hw = static_cast<float>(w / d);
    const auto hh = static_cast<float>(h / d);
    gl::engine::instance()->draw_triangle(-hw, hh, hw, hh, hw, -hh);
}

}  // namespace

sub_list_button::sub_list_button() : button("default button", invalid_id)
{
    set_visible(false);
}

sub_list_button::~sub_list_button() = default;

bool sub_list_button::init_buffers()
{
    // There is nothing to allocate, since the triangles are drawn directly.
    return true;
}

void sub_list_button::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
}

std::int32_t sub_list_button::divisor(const extent& size)
{
    return size.width < 16 || size.height < 16 ? 4 : 5;
}

void sub_list_button::select()
{
    event e;
    e.type = type_code;
    e.event_type = event_kind::activation;
    e.id = row_index_;
    e.b_value = collapsed_;
    throw_event(std::move(e));
}

void sub_list_button::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("sub_list_button::on_draw()", 0);
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    namespace mode = gl::cg::colorize_mode;
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    const auto transformed = [&](std::int32_t d) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslatef(static_cast<float>(origin.x + w / 2), static_cast<float>(origin.y + h / 2), 0.0f);
        // The right angle lies towards (1, 1); turning by -45 degrees makes it point along +x, the
        // collapsed look.
        if (collapsed_)
            glRotatef(-45.0f, 0.0f, 0.0f, 1.0f);
        triangle(w, h, d);
        glPopMatrix();
    };
    ui->set_colors_gl(black, mode::vertex, alpha, 1.0f, false);
    transformed(4);
    const bool lit = hover_ || drop_highlight_;
    if (automatic_color_) {
        const float b = (collapsed_ ? 0.9f : 0.7f) + (lit ? 0.2f : 0.0f);
        if (pressed_)
            ui->set_colors_gl(mode::vertex_brightness, alpha, b, false);
        else
            ui->set_colors_gl(ui->get_visual_color_1(), mode::vertex_brightness, alpha, b, false);
    } else {
        ui->set_colors_gl(colors_[pressed_ ? 1 : 0], mode::vertex_brightness, alpha, lit ? 1.2f : 1.0f, false);
    }
    // At 20 by 20 the black half size is 5 and this one 4, which leaves a dark rim. Below 16
    // pixels both use divisor 4 and coincide.
    transformed(divisor(size_));
}

}  // namespace kelo::wixel
