#include "kelo/gl/ui/wixel/menu_button.h"

#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/text_encoding.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

constexpr std::uint32_t stream_draw = 0x88E0;  // GL_STREAM_DRAW
constexpr std::int32_t default_entry_width = 120;

std::int32_t text_width(const std::string& text, const font_desc& font)
{
    wixel_interface* ui = wixel_interface::current();
    return ui && ui->metrics().has_font(font) ? ui->metrics().text_width(text, font) : 0;
}

}  // namespace

std::int32_t menu_entry_width(std::int32_t text_width, std::int32_t shortcut_width, bool has_shortcut,
                              bool at_least_default)
{
    std::int32_t w = text_width + 8 + (has_shortcut ? shortcut_width + 32 : 0);
    return at_least_default ? std::max(w, default_entry_width) : w;
}

menu_button::menu_button(const std::string& name, std::int32_t id) : item(name, id)
{
    accept_focus_ = false;
    // The entry shows the key of the first shortcut registered for its action.
    if (wixel_interface* ui = wixel_interface::current()) {
        const std::vector<shortcut> keys = ui->get_shortcuts(id);
        if (!keys.empty())
            set_shortcut({keys.front().key_code, keys.front().ctrl, keys.front().alt, keys.front().shift});
    }
}

menu_button::menu_button(const menu_button& other)
    : item(other), highlighted_(other.highlighted_), shortcut_text_(other.shortcut_text_),
      shortcut_size_(other.shortcut_size_)
{
}

menu_button::~menu_button() = default;

void menu_button::set_shortcut(const key_utils::key_combination& key)
{
    shortcut_text_ = key_utils::to_string(key);
    shortcut_size_ = measure_label(shortcut_text_);
    compute_size();
}

void menu_button::compute_size()
{
    fit_entry(true);
}

void menu_button::fit_entry(bool at_least_default)
{
    if (update_locked_)
        return;
    update_locked_ = true;
    displayed_label_ = label_;
    std::int32_t tw = text_width(label_, font_);
    if (auto_resize_) {
        const std::int32_t w =
            menu_entry_width(tw, shortcut_size_.width, !shortcut_text_.empty(), at_least_default);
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
        const std::int32_t state = wixel_interface::state_access::pointer(*ui).state;
        const float a = (state == 0 || state == 3 || state == 4) ? 0.5f : 0.25f;
        ui->set_colors_gl(white, 3, a * alpha, 1.0f, false);
        vertices_.draw_arrays(widget_look::triangle_strip, 0, 4);
    }
    draw_texts(origin, alpha);
}

void menu_button::draw_texts(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    const std::int32_t lh = ui->metrics().line_height(font_);
    const float y = static_cast<float>(origin.y + height() / 2 + lh / 2);
    if (!displayed_label_.empty())
        ui->draw_text(label_text_, static_cast<float>(origin.x + 4), y, displayed_label_, alpha, font_);
    if (!shortcut_text_.empty()) {
        static thread_local font_text shortcut_cache;
        ui->draw_text(shortcut_cache, static_cast<float>(origin.x + width() - shortcut_size_.width - 4), y,
                      shortcut_text_, alpha, font_);
    }
}

}  // namespace kelo::wixel
