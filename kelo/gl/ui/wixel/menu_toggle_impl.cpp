#include "kelo/gl/ui/wixel/menu_toggle.h"

#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/text_encoding.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

constexpr std::uint32_t stream_draw = 0x88E0;  // GL_STREAM_DRAW

std::int32_t text_width(const std::string& text, const font_desc& font)
{
    wixel_interface* ui = wixel_interface::current();
    return ui && ui->metrics().has_font(font) ? ui->metrics().text_width(text, font) : 0;
}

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

menu_toggle::menu_toggle(const std::string& name, std::int32_t id, bool value) : item(name, id), value_(value)
{
    accept_focus_ = false;
}

menu_toggle::~menu_toggle() = default;

void menu_toggle::set_shortcut(const key_utils::key_combination& key)
{
    shortcut_text_ = key_utils::to_string(key);
    shortcut_size_ = measure_label(shortcut_text_);
    compute_size();
}

void menu_toggle::compute_size()
{
    if (update_locked_)
        return;
    update_locked_ = true;
    displayed_label_ = label_;
    std::int32_t tw = text_width(label_, font_);
    if (auto_resize_) {
        const std::int32_t w = menu_entry_width(tw, shortcut_size_.width, !shortcut_text_.empty(), false);
        size_.width = std::min(std::max(w, min_size_.width), max_size_.width);
    }
    const std::int32_t room = size_.width - 4;
    const std::int32_t dots = text_width("...", font_);
    if (tw >= room) {
        if (dots >= room) {
            displayed_label_.clear();
            tw = 0;
        } else {
            while (!displayed_label_.empty() && text_width(displayed_label_, font_) + dots >= room)
                text_encoding::remove_last_character(displayed_label_);
            tw = text_width(displayed_label_, font_) + dots;
            displayed_label_ += "...";
        }
    }
    label_size_ = {tw, measure_label(label_).height};
    if (parent_)
        parent_->compute_size();
    update_locked_ = false;
}

void menu_toggle::select(std::int32_t caller_id, const std::string& caller_string_id)
{
    event e;
    e.type = type();
    e.event_type = 12;
    e.id = id_;
    e.string_id = string_id_;
    e.b_value = value_;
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
    widget_look::write_rectangle(v + 4, origin.x + 1, origin.y + 1, w - 2, h - 2, with_alpha(inside, alpha));
    const std::int32_t state = wixel_interface::state_access::pointer(*ui).state;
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
    const std::int32_t lh = ui->metrics().line_height(font_);
    const float y = static_cast<float>(origin.y + height() / 2 + lh / 2);
    if (!displayed_label_.empty())
        ui->draw_text(label_text_, static_cast<float>(origin.x + 4), y, displayed_label_, alpha, font_);
}

}  // namespace kelo::wixel
