/*
 * Draws a menu entry as one rectangle with its texts on top and reports a choice as an event.
 * init_buffers makes room for four vertices, internal_update writes the rectangle for the current
 * origin and size, and on_draw draws that same strip up to twice in different colours, so a moved
 * or resized entry needs an update before it is drawn.
 */
#include "kelo/gl/ui/wixel/menu_button.h"

#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

namespace {

using widget_look::stream_draw;

}  // namespace

menu_button::menu_button(const std::string& name, std::int32_t id) : menu_entry(name, id)
{
    // The entry shows the key of the first shortcut registered for its action.
    show_registered_shortcut();
}

// The shortcut comes over with menu_entry and is not looked up again. The vertex array is not
// copied, so the copy needs its own init_buffers.
menu_button::menu_button(const menu_button& other) : menu_entry(other) {}

menu_button::~menu_button() = default;

void menu_button::compute_size()
{
    fit_entry(true);
}

void menu_button::select(std::int32_t caller_id, const std::string& caller_string_id)
{
    event e;
    e.type = type_code;
    e.event_type = 0;
    e.id = id_;
    e.string_id = string_id_;
    e.caller_id = caller_id;
    e.i_value = caller_id;
    e.caller_string_id = caller_string_id;
    e.s_value = caller_string_id;
    throw_event(std::move(e));
}

bool menu_button::init_buffers()
{
    return vertices_.init(4, stream_draw);
}

void menu_button::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    // The rectangle takes four vertices, so a smaller buffer is left unwritten.
    if (vertices_.get_count() < 4)
        return;
    if (gl::vertex_v2f* v = vertices_.map_buffer()) {
        widget_look::write_rectangle(v, origin.x, origin.y, width(), height());
        vertices_.unmap_buffer();
    }
}

void menu_button::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("menu_button::on_draw()", 0);
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    if (automatic_color_) {
        ui->set_colors_gl(ui->get_row_color(this), 4, alpha, 1.0f, false);
        vertices_.draw_arrays(widget_look::triangle_strip, 0, 4);
    }
    if (highlighted_) {
        // The highlight lies over the row colour and is scaled by the fade: at alpha 0.5 it is
        // drawn with 0.25 or 0.125.
        const std::int32_t state = wixel_interface::state_access::pointer(*ui).state;
        const float a = (state == 0 || state == 3 || state == 4) ? 0.5f : 0.25f;
        ui->set_colors_gl(white, 3, a * alpha, 1.0f, false);
        vertices_.draw_arrays(widget_look::triangle_strip, 0, 4);
    }
    draw_texts(origin, alpha);
}

}  // namespace kelo::wixel
