/*
 * Draws a menu's on/off entry from one buffer of three four-vertex rectangles: frame, inside and
 * highlight. The constructor stores the value, and internal_update turns it into positions and
 * colours once init_buffers has made room for the 12 vertices. on_draw then draws the first two
 * rectangles, adds the third while the entry is highlighted, and puts the texts on top. select
 * reports the stored value without flipping it.
 */
#include "kelo/gl/ui/wixel/menu_toggle.h"

#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

namespace {

using widget_look::stream_draw;

// Scales the three colour channels and leaves the alpha, so dimming does not make the colour more
// transparent.
rgba times(const rgba& c, double k)
{
    return {c[0] * k, c[1] * k, c[2] * k, c[3]};
}

rgba with_alpha(rgba c, double a)
{
    c[3] = a;
    return c;
}

}  // namespace

menu_toggle::menu_toggle(const std::string& name, std::int32_t id, bool value)
    : menu_entry(name, id), value_(value)
{
    if (id != invalid_id)
        show_registered_shortcut();
}

menu_toggle::~menu_toggle() = default;

void menu_toggle::compute_size()
{
    fit_entry(false);
}

void menu_toggle::select(std::int32_t caller_id, const std::string& caller_string_id)
{
    event e;
    e.type = type();
    e.event_type = 12;
    e.id = id_;
    e.string_id = string_id_;
    e.b_value = value_;
    // The caller's ids go out twice, under the caller fields and as the integer and string values.
    e.caller_id = caller_id;
    e.i_value = caller_id;
    e.caller_string_id = caller_string_id;
    e.s_value = caller_string_id;
    throw_event(std::move(e));
}

bool menu_toggle::init_buffers()
{
    return vertices_.init(12, stream_draw);
}

void menu_toggle::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    wixel_interface* ui = wixel_interface::current();
    if (!ui || vertices_.get_count() < 12)
        return;
    gl::vertex_c4f_v2f* v = vertices_.map_buffer();
    if (!v)
        return;
    const std::int32_t w = width();
    const std::int32_t h = height();
    const rgba frame = value_ ? ui->get_visual_color_1() : widget_look::darker_grey;
    const rgba inside = value_ ? times(white, 0.4) : ui->get_row_color(this);
    widget_look::write_rectangle(v, origin.x, origin.y, w, h, with_alpha(frame, alpha));
    // The inset of one pixel on each side leaves the frame visible as a border: a 100 by 20 entry
    // gets a 98 by 18 inside.
    widget_look::write_rectangle(v + 4, origin.x + 1, origin.y + 1, w - 2, h - 2, with_alpha(inside, alpha));
    const std::int32_t state = wixel_interface::state_access::pointer(*ui).state;
    // The highlight is stronger while the pointer record says pressed, dragged or double click,
    // and it fades with the entry: 0.5 at an alpha of 0.5 gives 0.25.
    const double a = (state == 0 || state == 3 || state == 4) ? 0.5 : 0.25;
    widget_look::write_rectangle(v + 8, origin.x + 1, origin.y + 1, w - 2, h - 2, with_alpha(white, a * alpha));
    vertices_.unmap_buffer();
}

void menu_toggle::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("menu_toggle::on_draw()", 0);
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    ui->set_colors_gl(4, alpha, 1.0f, false);
    vertices_.draw_arrays(widget_look::triangle_strip, 0, 4);
    ui->set_colors_gl(value_ ? 3 : 4, alpha, 1.0f, false);
    vertices_.draw_arrays(widget_look::triangle_strip, 4, 4);
    if (highlighted_) {
        ui->set_colors_gl(4, alpha, 1.0f, false);
        vertices_.draw_arrays(widget_look::triangle_strip, 8, 4);
    }
    draw_texts(origin, alpha);
}

}  // namespace kelo::wixel
