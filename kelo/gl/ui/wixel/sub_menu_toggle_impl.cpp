/*
 * Draws one menu bar entry: a background while its drop-down is open, a veil while highlighted,
 * then an arrow and the label. Both rectangles share one vertex buffer, written during the update
 * and drawn afterwards, so the update has to run before the draw for the position and alpha to be
 * current.
 */
#include "kelo/gl/ui/wixel/sub_menu_toggle.h"

#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

namespace {

using widget_look::stream_draw;
constexpr std::int32_t sub_menu_arrow_skin = 74;

}  // namespace

sub_menu_toggle::sub_menu_toggle(const std::string& name, std::int32_t index)
    : menu_toggle(name, invalid_id, false), index_(index)
{
}

sub_menu_toggle::~sub_menu_toggle() = default;

void sub_menu_toggle::throw_open_changed()
{
    event e;
    e.type = type_code;
    e.event_type = 12;
    e.id = index_;
    e.b_value = value_;
    throw_event(std::move(e));
}

bool sub_menu_toggle::init_buffers()
{
    // Two rectangles of four vertices each: 0 to 3 for the open state, 4 to 7 for the highlight.
    return vertices_.init(8, stream_draw);
}

void sub_menu_toggle::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    wixel_interface* ui = wixel_interface::current();
    // The same two states decide what on_draw takes from the buffer, so an entry with neither can
    // skip the write.
    if (!ui || vertices_.get_count() < 8 || !(value_ || highlighted_))
        return;
    gl::vertex_c4f_v2f* v = vertices_.map_buffer();
    if (!v)
        return;
    rgba tint = white;
    tint[3] = alpha;
    rgba veil = white;
    veil[3] = alpha * 0.25;
    widget_look::write_rectangle(v, origin.x, origin.y, width(), height(), tint);
    widget_look::write_rectangle(v + 4, origin.x + 1, origin.y + 1, width() - 2, height() - 2, veil);
    vertices_.unmap_buffer();
}

void sub_menu_toggle::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("sub_menu_toggle::on_draw()", 0);
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    if (value_) {
        ui->set_colors_gl(3, alpha, 0.4f, false);
        vertices_.draw_arrays(widget_look::triangle_strip, 0, 4);
    }
    if (highlighted_) {
        ui->set_colors_gl(4, alpha, 1.0f, false);
        vertices_.draw_arrays(widget_look::triangle_strip, 4, 4);
    }
    arrow_.set_appearance(sub_menu_arrow_skin);
    const extent a = arrow_.size();
    // Five pixels from the right edge and centred in height: an entry 100 wide with an arrow 10
    // wide puts the arrow at x 85.
    arrow_.draw({origin.x + width() - 5 - a.width, origin.y + height() / 2 - a.height / 2}, alpha);
    const std::int32_t lh = ui->metrics().line_height(font_);
    if (!displayed_label_.empty())
        ui->draw_text(label_text_,
                      static_cast<float>(origin.x + (width() - a.width + 5) / 2 - label_size_.width / 2),
                      static_cast<float>(origin.y + (lh + height()) / 2), displayed_label_, alpha, font_);
}

}  // namespace kelo::wixel
